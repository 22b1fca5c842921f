/*
 * Runs the program's split command on generated images and compares the part files it leaves with
 * stretches cut from the same image at offsets worked out by hand. A test writes its files into a
 * temporary directory, queues answers where a question is expected, runs the command and then
 * checks files, screen or transcript. Keys and a replacement file system have to be in place
 * before the run starts. One table covers which parts a switch selects; the tests after it cover
 * parts that already exist, subdirectories, failed writes and names with several dots.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/byte_pieces.h"
#include "support/failing_file_system.h"

namespace quarvo::testing {
namespace {

// A stretch of the image that a part file must hold: offset and length.
struct Stretch {
  std::size_t from;
  // Can reach past the end of a cut image: in "short image" the CHR part ends at 32784 + 8192 =
  // 40976, while only 39976 bytes are left.
  std::size_t count;
};

struct SplitCase {
  const char* label;
  ImageShape shape;
  int cutShort;  // bytes taken off the end of the image
  // Letters after s pick parts (h, t, p, c, f) in any order; s alone, or followed by b and w,
  // picks all that apply. CHR, trainer and footer are skipped when the image has none, whereas an
  // empty PRG area still gives a file of 0 bytes.
  const char* commandSwitch;
  std::map<std::string, Stretch> parts;  // every part file expected, nothing else
};

// Offsets worked out by hand: header 16, trainer 512, PRG 16384, CHR 8192.
const SplitCase kSplitCases[] = {
    {"all parts with trainer", {.prgPages = 2, .chrPages = 1, .trainer = true}, 0, "-s",
     {{"GAME.HDR", {0, 16}}, {"GAME.TRN", {16, 512}}, {"GAME.PRG", {528, 32768}}, {"GAME.CHR", {33296, 8192}}}},
    {"all parts with footer", {.prgPages = 1, .chrPages = 1, .footer = pattern(100, 7)}, 0, "-s",
     {{"GAME.HDR", {0, 16}}, {"GAME.PRG", {16, 16384}}, {"GAME.CHR", {16400, 8192}}, {"GAME.FTR", {24592, 100}}}},
    {"trainer and footer", {.prgPages = 1, .chrPages = 2, .trainer = true, .footer = pattern(3, 1)}, 0, "-s",
     {{"GAME.HDR", {0, 16}},
      {"GAME.TRN", {16, 512}},
      {"GAME.PRG", {528, 16384}},
      {"GAME.CHR", {16912, 16384}},
      {"GAME.FTR", {33296, 3}}}},
    {"PRG only", {.prgPages = 2, .chrPages = 1, .trainer = true}, 0, "-sp", {{"GAME.PRG", {528, 32768}}}},
    {"general letters select everything", {.prgPages = 1, .chrPages = 0, .footer = pattern(5, 2)}, 0, "-sbw",
     {{"GAME.HDR", {0, 16}}, {"GAME.PRG", {16, 16384}}, {"GAME.FTR", {16400, 5}}}},
    {"letters in any order", {.prgPages = 1, .chrPages = 1, .trainer = true, .footer = pattern(9, 3)}, 0, "-s:fht",
     {{"GAME.HDR", {0, 16}}, {"GAME.TRN", {16, 512}}, {"GAME.FTR", {25104, 9}}}},
    {"lower-case letters", {.prgPages = 1, .chrPages = 1}, 0, "-Sc", {{"GAME.CHR", {16400, 8192}}}},
    {"no CHR pages: nothing to write", {.prgPages = 1, .chrPages = 0}, 0, "-sc", {}},
    {"no trainer: nothing to write", {.prgPages = 1, .chrPages = 1}, 0, "-st", {}},
    {"no footer: nothing to write", {.prgPages = 1, .chrPages = 1}, 0, "-sf", {}},
    {"no PRG pages: an empty PRG part", {.prgPages = 0, .chrPages = 1}, 0, "-s",
     {{"GAME.HDR", {0, 16}}, {"GAME.PRG", {16, 0}}, {"GAME.CHR", {16, 8192}}}},
    // The parts keep their full sizes and end in zeros; there is no footer.
    {"short image", {.prgPages = 2, .chrPages = 1}, 1000, "-s",
     {{"GAME.HDR", {0, 16}}, {"GAME.PRG", {16, 32768}}, {"GAME.CHR", {32784, 8192}}}},
    {"image shorter than its PRG area", {.prgPages = 2, .chrPages = 1}, 8192 + 20000, "-s",
     {{"GAME.HDR", {0, 16}}, {"GAME.PRG", {16, 32768}}, {"GAME.CHR", {32784, 8192}}}},
};

// In "image shorter than its PRG area", 40976 - 28192 = 12784 bytes remain, so the PRG part has
// 12768 bytes of its own followed by zeros, and the CHR part, which would start at 32784, is zeros
// throughout.
TEST(Split, WritesExactlyTheSelectedApplicableParts) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.label);
    // A new directory for each case: parts left by the case before would bring up overwrite
    // questions and spoil the comparison of names.
    TempDir dir;
    Bytes image = makeImage(c.shape);
    // cutShort must not exceed the image size, because the unsigned difference would wrap to a
    // huge length.
    image.resize(image.size() - c.cutShort);
    dir.write("GAME.NES", image);
    QuarvoRun run(dir.path());
    // Finding no applicable part is not an error: the cases with an empty map expect exit code 0
    // as well.
    EXPECT_EQ(0, run.run({c.commandSwitch, "GAME"}));

    std::vector<std::string> expectedNames = {"GAME.NES"};
    for (const auto& [name, stretch] : c.parts) {
      expectedNames.push_back(name);
      EXPECT_EQ(slice(image, stretch.from, stretch.count), dir.read(name)) << name;
    }
    // The map yields its names in order, but GAME.NES was put in front and belongs between
    // GAME.HDR and GAME.PRG, and the vectors are compared element by element.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(expectedNames, dir.names());
    EXPECT_EQ(image, dir.read("GAME.NES"));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.NES succesfully split!"));
  }
}

// A "no" skips just the part it was asked about; the run goes on to PRG and CHR and still counts
// as a success. Adding q to the switch changes neither the question nor the parts written.
TEST(Split, ExistingPartKeptOnNoWhileTheOthersAreWritten) {
  const Bytes oldHeader = pattern(16, 99);
  for (const char* commandSwitch : {"-s", "-sq"}) {
    SCOPED_TRACE(commandSwitch);
    TempDir dir;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
    dir.write("GAME.NES", image);
    // As long as a real header, so only the content can show whether it was overwritten.
    dir.write("GAME.HDR", oldHeader);
    QuarvoRun run(dir.path());
    run.keys().type("n");
    EXPECT_EQ(0, run.run({commandSwitch, "GAME"}));
    EXPECT_EQ(oldHeader, dir.read("GAME.HDR"));
    EXPECT_EQ(slice(image, 16, 16384), dir.read("GAME.PRG"));
    EXPECT_EQ(slice(image, 16400, 8192), dir.read("GAME.CHR"));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.HDR already exists! Overwrite? (y/n) n"));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.NES succesfully split!"));
  }
}

TEST(Split, OverwriteQuestionShowsTheNameInLightRed) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({}));
  dir.write("GAME.HDR", pattern(16, 1));
  QuarvoRun run(dir.path());
  run.keys().type("n");
  run.run({"-sh", "GAME"});
  EXPECT_EQ("GAME.HDR already exists! Overwrite? (y/n) n", run.row(3));
  EXPECT_EQ(12, run.foreground(3, 1));
  // The name has 8 characters, so column 10 lies in the words after it: the colour is not confined
  // to the name.
  EXPECT_EQ(12, run.foreground(3, 10));
}

TEST(Split, ExistingPartReplacedOnYesUnderItsOwnName) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
  dir.write("GAME.NES", image);
  // Longer than the new part of 16384 bytes, so a tail of the old content would show. The
  // lower-case name has to be found as the existing GAME.PRG.
  dir.write("game.prg", pattern(40000, 5));
  QuarvoRun run(dir.path());
  run.keys().type("y");
  EXPECT_EQ(0, run.run({"-sp", "GAME"}));
  // A second file GAME.PRG beside game.prg would fail here.
  EXPECT_EQ((std::vector<std::string>{"GAME.NES", "game.prg"}), dir.names());
  EXPECT_EQ(slice(image, 16, 16384), dir.read("game.prg"));
}

TEST(Split, EmptyExistingPartReplacedWithoutAQuestion) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
  dir.write("GAME.NES", image);
  // No key is queued for this run: a file of 0 bytes holds nothing to lose, so no question may
  // appear.
  dir.write("GAME.PRG", {});
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-sp", "GAME"}));
  EXPECT_EQ(slice(image, 16, 16384), dir.read("GAME.PRG"));
  EXPECT_EQ(std::string::npos, run.transcript().find("Overwrite"));
}

// The questions come in the fixed order of the kinds: the first answer goes
// to the trainer part, the second to the footer, whatever the letters' order.
TEST(Split, QuestionsFollowTheFixedOrderOfTheKinds) {
  for (const char* commandSwitch : {"-sft", "-stf"}) {
    SCOPED_TRACE(commandSwitch);
    TempDir dir;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .trainer = true, .footer = pattern(10, 4)});
    dir.write("GAME.NES", image);
    dir.write("GAME.TRN", pattern(7, 1));
    dir.write("GAME.FTR", pattern(7, 2));
    QuarvoRun run(dir.path());
    // If the questions followed the letters, -sft would give the y to the footer and the n to the
    // trainer, and both checks below would fail.
    run.keys().type("yn");
    run.run({commandSwitch, "GAME"});
    EXPECT_EQ(slice(image, 16, 512), dir.read("GAME.TRN"));
    EXPECT_EQ(pattern(7, 2), dir.read("GAME.FTR"));
  }
}

TEST(Split, PartsGoBesideTheImageInItsDirectory) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 0});
  dir.write("SUB/GAME.NES", image);
  QuarvoRun run(dir.path());
  // The argument uses a backslash and no extension, yet it must find SUB/GAME.NES.
  EXPECT_EQ(0, run.run({"-sh", "SUB\\GAME"}));
  EXPECT_EQ(slice(image, 0, 16), dir.read("SUB/GAME.HDR"));
  // The top directory holds nothing but SUB, so no part landed there instead.
  EXPECT_EQ((std::vector<std::string>{"SUB"}), dir.names());
}

// A part whose writing fails never lies under its name half-written, and
// the split does not claim success.
TEST(Split, FullDiskLeavesNoHalfWrittenPart) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1});
  dir.write("GAME.NES", image);
  dir.write("GAME.PRG", pattern(100, 3));
  QuarvoRun run(dir.path());
  FailingFileSystem fs(run.hostFileSystem());
  // Room for the whole 16-byte header part and 20000 of the 32768 PRG bytes, so the failure falls
  // inside the second part.
  fs.runOutOfSpaceAfter(16 + 20000);
  run.useFileSystem(fs);
  run.keys().type("y");
  EXPECT_EQ(1, run.run({"-s", "GAME"}));
  // A part finished before the failure stays; the split does not undo it.
  EXPECT_EQ(slice(image, 0, 16), dir.read("GAME.HDR"));
  EXPECT_EQ(pattern(100, 3), dir.read("GAME.PRG"));
  // Neither a CHR part nor a working file may be there: the run stops at the first part that
  // fails.
  EXPECT_EQ((std::vector<std::string>{"GAME.HDR", "GAME.NES", "GAME.PRG"}), dir.names());
  EXPECT_NE(std::string::npos, run.screenText().find("Program aborted abnormally!"));
  EXPECT_EQ(std::string::npos, run.screenText().find("succesfully split!"));
}

TEST(Split, ReadOnlyPartIsNotReplaced) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({}));
  dir.write("GAME.HDR", pattern(16, 8));
  // Without further options this call replaces the whole mode, which takes the owner's write
  // permission away.
  std::filesystem::permissions(dir / "GAME.HDR", std::filesystem::perms::owner_read);
  QuarvoRun run(dir.path());
  run.keys().type("y");
  // The y agrees to the overwrite, but the file's own protection still wins and the run ends with
  // an error.
  EXPECT_EQ(1, run.run({"-sh", "GAME"}));
  EXPECT_EQ(pattern(16, 8), dir.read("GAME.HDR"));
  EXPECT_EQ((std::vector<std::string>{"GAME.HDR", "GAME.NES"}), dir.names());
  EXPECT_EQ(1, countLines(run.transcript(), "Program aborted abnormally!"));
}

// Parts are named by the name up to its last dot, so two games whose names
// share their start up to a first dot keep parts of their own: the second
// split asks nothing and changes nothing of the first one's.
TEST(Split, NamesWithSeveralDotsKeepEverythingUpToTheLastDot) {
  TempDir dir;
  const Bytes first = makeImage({.prgPages = 1, .chrPages = 1, .footer = pattern(30, 1)});
  const Bytes third = makeImage({.prgPages = 2, .chrPages = 1, .footer = pattern(40, 2)});
  dir.write("Super Mario Bros. (W).nes", first);
  dir.write("Super Mario Bros. 3 (U).nes", third);
  QuarvoRun runFirst(dir.path());
  EXPECT_EQ(0, runFirst.run({"-s", "Super Mario Bros. (W).nes"})) << runFirst.transcript();
  QuarvoRun runThird(dir.path());
  EXPECT_EQ(0, runThird.run({"-s", "Super Mario Bros. 3 (U).nes"})) << runThird.transcript();
  EXPECT_EQ(std::string::npos, runThird.transcript().find("Overwrite")) << runThird.transcript();
  // Names sort by byte value: "SUPER" comes before "Super" because capitals precede small letters,
  // and "(" comes before "3". The part names are in capitals although the image names are not.
  const std::vector<std::string> expected = {
      "SUPER MARIO BROS. (W).CHR",   "SUPER MARIO BROS. (W).FTR",   "SUPER MARIO BROS. (W).HDR",
      "SUPER MARIO BROS. (W).PRG",   "SUPER MARIO BROS. 3 (U).CHR", "SUPER MARIO BROS. 3 (U).FTR",
      "SUPER MARIO BROS. 3 (U).HDR", "SUPER MARIO BROS. 3 (U).PRG", "Super Mario Bros. (W).nes",
      "Super Mario Bros. 3 (U).nes"};
  EXPECT_EQ(expected, dir.names());
  EXPECT_EQ(slice(first, 0, 16), dir.read("SUPER MARIO BROS. (W).HDR"));
  EXPECT_EQ(slice(first, 16, 16384), dir.read("SUPER MARIO BROS. (W).PRG"));
  EXPECT_EQ(slice(third, 0, 16), dir.read("SUPER MARIO BROS. 3 (U).HDR"));
  EXPECT_EQ(slice(third, 16, 32768), dir.read("SUPER MARIO BROS. 3 (U).PRG"));
  EXPECT_EQ(slice(third, 16 + 32768 + 8192, 40), dir.read("SUPER MARIO BROS. 3 (U).FTR"));
}

}  // namespace
}  // namespace quarvo::testing

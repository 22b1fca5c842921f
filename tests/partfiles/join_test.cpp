/*
 * Runs the program with -j over part files laid out in a temporary directory and checks what the
 * join leaves behind. The tests compare the image byte for byte, the COPY command the interpreter
 * was given, the printed lines and the files that remain. The header comes from a .HDR part or,
 * without one, is made up from the part sizes in the working file ~QUARVO.$$$, and both ways are
 * covered. Answers to questions are queued as keys before the run. Refused parts must stop the
 * join before a command is issued, while a failing copy must leave the old target as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/byte_pieces.h"
#include "support/failing_file_system.h"

namespace quarvo::testing {
namespace {

// A 16-byte header with these counts and the trainer bit, nothing else set.
Bytes header(int prgPages, int chrPages, bool trainer = false) {
  // The casts keep the low 8 bits, so the counts must be 0 to 255; larger ones need the NES 2.0
  // bytes written out by hand further down.
  Bytes h(16, 0);
  h[0] = 'N', h[1] = 'E', h[2] = 'S', h[3] = 0x1A;
  h[4] = static_cast<std::uint8_t>(prgPages);
  h[5] = static_cast<std::uint8_t>(chrPages);
  h[6] = trainer ? 0x04 : 0x00;
  return h;
}

// The sizes are whole units: 512 bytes for a trainer, 16384 for a PRG page, 8192 for a CHR page.
// The footer has no unit, so 3 bytes will do.
const Bytes kTrn = pattern(512, 1);
const Bytes kPrg1 = pattern(16384, 2);
const Bytes kPrg2 = pattern(32768, 3);
const Bytes kChr1 = pattern(8192, 4);
const Bytes kFtr = pattern(3, 5);

// An empty value still creates a file, of length 0, which is how the cases tell an empty part from
// a missing one.
void writeParts(const TempDir& dir, const std::map<std::string, Bytes>& parts) {
  for (const auto& [name, bytes] : parts) dir.write(name, bytes);
}

struct JoinCase {
  const char* label;
  std::map<std::string, Bytes> parts;
  Bytes image;  // what the join must give
  // The exact text handed to the interpreter; it shows which parts were used and in what order.
  std::string command;
  // True when no .HDR part is given. The run then prints the question about editing the header,
  // which a join with its own header part must not print.
  bool madeUpHeader;
};

// The order is header, trainer, PRG, CHR, footer. The first case gives 16 + 512 + 32768 + 8192 =
// 41488 bytes. With a header part, the header decides which parts are used: in the second case the
// trainer and CHR files exist but stay out of the image. Without one, the parts present decide
// what the header says.
const JoinCase kJoinCases[] = {
    {"header with trainer and CHR",
     {{"GAME.HDR", header(2, 1, true)}, {"GAME.TRN", kTrn}, {"GAME.PRG", kPrg2}, {"GAME.CHR", kChr1}},
     concat({header(2, 1, true), kTrn, kPrg2, kChr1}),
     "COPY /B GAME.HDR+GAME.TRN+GAME.PRG+GAME.CHR GAME.NES > NUL", false},
    {"header without trainer or CHR leaves those parts out",
     {{"GAME.HDR", header(1, 0)}, {"GAME.TRN", kTrn}, {"GAME.PRG", kPrg1}, {"GAME.CHR", kChr1}},
     concat({header(1, 0), kPrg1}), "COPY /B GAME.HDR+GAME.PRG GAME.NES > NUL", false},
    {"a 20-byte header is copied whole",
     {{"GAME.HDR", concat({header(1, 1), pattern(4, 6)})}, {"GAME.PRG", kPrg1}, {"GAME.CHR", kChr1}},
     concat({header(1, 1), pattern(4, 6), kPrg1, kChr1}), "COPY /B GAME.HDR+GAME.PRG+GAME.CHR GAME.NES > NUL",
     false},
    {"footer last after a header",
     {{"GAME.HDR", header(1, 1)}, {"GAME.PRG", kPrg1}, {"GAME.CHR", kChr1}, {"GAME.FTR", kFtr}},
     concat({header(1, 1), kPrg1, kChr1, kFtr}), "COPY /B GAME.HDR+GAME.PRG+GAME.CHR+GAME.FTR GAME.NES > NUL",
     false},
    {"made-up header for PRG and CHR",
     {{"GAME.PRG", kPrg2}, {"GAME.CHR", kChr1}},
     concat({{0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
             kPrg2,
             kChr1}),
     "COPY /B ~QUARVO.$$$+GAME.PRG+GAME.CHR GAME.NES > NUL", true},
    {"made-up header for PRG alone", {{"GAME.PRG", kPrg1}}, concat({header(1, 0), kPrg1}),
     "COPY /B ~QUARVO.$$$+GAME.PRG GAME.NES > NUL", true},
    {"made-up header with trainer",
     {{"GAME.TRN", kTrn}, {"GAME.PRG", kPrg1}},
     concat({{0x4E, 0x45, 0x53, 0x1A, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
             kTrn,
             kPrg1}),
     "COPY /B ~QUARVO.$$$+GAME.TRN+GAME.PRG GAME.NES > NUL", true},
    {"an empty CHR part counts as absent",
     {{"GAME.PRG", kPrg1}, {"GAME.CHR", {}}}, concat({header(1, 0), kPrg1}),
     "COPY /B ~QUARVO.$$$+GAME.PRG GAME.NES > NUL", true},
    {"footer last after a made-up header",
     {{"GAME.PRG", kPrg1}, {"GAME.CHR", kChr1}, {"GAME.FTR", kFtr}},
     concat({header(1, 1), kPrg1, kChr1, kFtr}), "COPY /B ~QUARVO.$$$+GAME.PRG+GAME.CHR+GAME.FTR GAME.NES > NUL",
     true},
};

TEST(Join, BuildsTheImageFromItsParts) {
  for (const JoinCase& c : kJoinCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    writeParts(dir, c.parts);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-j", "GAME"}));
    EXPECT_EQ(c.image, dir.read("GAME.NES"));
    // Comparing the whole list also proves that the join issues a single command.
    EXPECT_EQ(std::vector<std::string>{c.command}, run.commands());
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.NES succesfully created!"));
    // No key is typed in this test, yet the question is expected with "n" after it, so an
    // unanswered question must not hold up the join.
    EXPECT_EQ(c.madeUpHeader ? 1 : 0, countLines(run.transcript(), "Edit this header? (y/n) n"));
    EXPECT_FALSE(dir.exists("~QUARVO.$$$"));
    // The parts must survive the join unchanged. Whether an empty one does is left unchecked.
    for (const auto& [name, bytes] : c.parts) {
      if (!bytes.empty()) {
        EXPECT_EQ(bytes, dir.read(name)) << name;
      }
    }
  }
}

// A set of parts that cannot be joined, and the one line that must name the part at fault.
struct RefusedJoin {
  const char* label;
  std::map<std::string, Bytes> parts;
  const char* message;
};

// With a header part the size must match its count exactly: header(2, 0) asks for 2 * 16384 =
// 32768 bytes, so a PRG part of 16384 is "wrong". Without one, the size need only be whole pages:
// 20000 is no multiple of 16384 and 9000 none of 8192, so they are "invalid". A trainer must be
// 512 bytes either way, and its message is the same.
const RefusedJoin kRefusedJoins[] = {
    {"header: no PRG", {{"GAME.HDR", header(1, 0)}}, "GAME.PRG not found!"},
    {"header: PRG too short", {{"GAME.HDR", header(2, 0)}, {"GAME.PRG", kPrg1}}, "GAME.PRG is of the wrong size!"},
    {"header: 0 PRG pages", {{"GAME.HDR", header(0, 0)}, {"GAME.PRG", kPrg1}}, "GAME.PRG is of the wrong size!"},
    {"header: trainer missing", {{"GAME.HDR", header(1, 0, true)}, {"GAME.PRG", kPrg1}}, "GAME.TRN not found!"},
    {"header: trainer 511 bytes",
     {{"GAME.HDR", header(1, 0, true)}, {"GAME.TRN", pattern(511, 1)}, {"GAME.PRG", kPrg1}},
     "GAME.TRN is of an invalid size!"},
    {"header: CHR missing", {{"GAME.HDR", header(1, 1)}, {"GAME.PRG", kPrg1}}, "GAME.CHR not found!"},
    {"header: CHR too long",
     {{"GAME.HDR", header(1, 1)}, {"GAME.PRG", kPrg1}, {"GAME.CHR", pattern(16384, 4)}},
     "GAME.CHR is of the wrong size!"},
    {"made up: no PRG", {{"GAME.CHR", kChr1}}, "GAME.PRG not found!"},
    {"made up: empty PRG", {{"GAME.PRG", {}}}, "GAME.PRG not found!"},
    {"made up: PRG of 20000 bytes", {{"GAME.PRG", pattern(20000, 2)}}, "GAME.PRG is of an invalid size!"},
    {"made up: trainer 511 bytes", {{"GAME.TRN", pattern(511, 1)}, {"GAME.PRG", kPrg1}},
     "GAME.TRN is of an invalid size!"},
    {"made up: CHR of 9000 bytes", {{"GAME.PRG", kPrg1}, {"GAME.CHR", pattern(9000, 4)}},
     "GAME.CHR is of an invalid size!"},
};

// A part that is missing or of the wrong size stops the join before anything
// is copied; a target the user agreed to overwrite is still there, unchanged.
TEST(Join, UnusablePartsStopTheJoinAndKeepTheTarget) {
  const Bytes oldTarget = makeImage({.prgPages = 1, .chrPages = 0});
  for (const RefusedJoin& c : kRefusedJoins) {
    for (const bool targetExists : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (targetExists ? ", over an existing target" : ""));
      TempDir dir;
      writeParts(dir, c.parts);
      if (targetExists) dir.write("GAME.NES", oldTarget);
      QuarvoRun run(dir.path());
      // Queued before the run so that the overwrite question, when there is a target, is answered
      // with yes. The target must survive even then.
      run.keys().type("y");
      EXPECT_EQ(1, run.run({"-j", "GAME"}));
      EXPECT_EQ(1, countLines(run.transcript(), c.message));
      EXPECT_EQ(1, countLines(run.transcript(), "Program aborted."));
      EXPECT_EQ(std::string::npos, run.transcript().find("succesfully created!"));
      // No command at all means the parts were checked before the copy began, rather than the copy
      // being undone.
      EXPECT_TRUE(run.commands().empty());
      EXPECT_FALSE(dir.exists("~QUARVO.$$$"));
      if (targetExists) {
        EXPECT_EQ(oldTarget, dir.read("GAME.NES"));
      } else {
        EXPECT_FALSE(dir.exists("GAME.NES"));
      }
    }
  }
}

// Parts the old format cannot count (more than 255 pages) get a made-up
// NES 2.0 header with their sizes: a page count's low byte and high nibble.
TEST(Join, PageCountsOver255GetANes2Header) {
  const Bytes prg256 = Bytes(256 * 16384, 0x11);
  const Bytes chr300 = Bytes(300 * 8192, 0x22);
  // A count is split in two: its low byte goes to byte 4 (PRG) or 5 (CHR), its high nibble to the
  // low (PRG) or high (CHR) half of byte 9. 256 is 0x100, so byte 4 is 0x00 and byte 9 is 0x01.
  // 300 is 0x12C, so byte 5 is 0x2C and byte 9 is 0x10. The 0x08 in byte 7 marks the header as NES
  // 2.0. The listing shows the same sizes in k: 256 * 16 = 4096 and 300 * 8 = 2400.
  const struct {
    const char* what;
    std::map<std::string, Bytes> parts;
    Bytes header;
    std::string listed;  // how the listing starts
  } cases[] = {
      {"256 PRG pages", {{"GAME.PRG", prg256}},
       {0x4E, 0x45, 0x53, 0x1A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0, 0, 0, 0, 0, 0},
       "NES2    0.0      4096k     0k H - -"},
      {"300 CHR pages and a trainer", {{"GAME.TRN", kTrn}, {"GAME.PRG", kPrg1}, {"GAME.CHR", chr300}},
       {0x4E, 0x45, 0x53, 0x1A, 0x01, 0x2C, 0x04, 0x08, 0x00, 0x10, 0, 0, 0, 0, 0, 0},
       "NES2    0.0        16k  2400k H - T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeParts(dir, c.parts);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-j", "GAME"}));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.NES succesfully created!")) << run.transcript();
    EXPECT_EQ(0, countLines(run.transcript(), "Program aborted abnormally!"));
    Bytes expected = c.header;
    // Goes through the parts in image order, not in the map's alphabetical order, which would put
    // CHR first.
    for (const char* part : {"GAME.TRN", "GAME.PRG", "GAME.CHR"}) {
      if (c.parts.contains(part)) expected = concat({expected, c.parts.at(part)});
    }
    // Compared as a bool, so a mismatch in these images of several megabytes reports no bytes.
    EXPECT_TRUE(expected == dir.read("GAME.NES"));
    EXPECT_FALSE(dir.exists("~QUARVO.$$$"));
    // The image reads back as NES 2.0 with those sizes.
    QuarvoRun listed(dir.path());
    listed.run({"-l", "GAME"});
    EXPECT_TRUE(listed.transcript().starts_with(c.listed)) << listed.transcript();
  }
}

// A part whose size no header states (3840 CHR pages: beyond NES 2.0's
// counts, and 15 * 2^21 bytes has no exponent form) makes no image, and one
// line says why.
TEST(Join, APartNoHeaderCanStateSaysWhy) {
  TempDir dir;
  dir.write("GAME.PRG", kPrg1);
  // resize_file needs an existing file, so an empty one is written first. 3840 is 0xF00, and a
  // high nibble of F is what selects the exponent form, so plain counts end at 0xEFF = 3839. The
  // exponent form offers a power of two times 1, 3, 5 or 7, never 15.
  dir.write("GAME.CHR", {});
  std::filesystem::resize_file(dir / "GAME.CHR", 3840 * 8192);  // sparse: no data needed
  QuarvoRun run(dir.path());
  EXPECT_EQ(1, run.run({"-j", "GAME"}));
  EXPECT_EQ(1, countLines(run.transcript(), "GAME.CHR is too large for any header!")) << run.transcript();
  // This is a foreseen refusal with its own message, so it must not end like an unexpected
  // failure.
  EXPECT_EQ(0, countLines(run.transcript(), "Program aborted abnormally!"));
  EXPECT_TRUE(run.commands().empty());
  EXPECT_FALSE(dir.exists("GAME.NES"));
  EXPECT_FALSE(dir.exists("~QUARVO.$$$"));
}

// Both switches must ask before overwriting; -jq does not skip the question.
TEST(Join, ExistingTargetKeptOnNo) {
  for (const char* commandSwitch : {"-j", "-jq"}) {
    SCOPED_TRACE(commandSwitch);
    TempDir dir;
    const Bytes oldTarget = makeImage({});
    dir.write("GAME.NES", oldTarget);
    dir.write("GAME.PRG", kPrg1);
    dir.write("~QUARVO.$$$", pattern(16, 9));  // left behind by an earlier run
    QuarvoRun run(dir.path());
    run.keys().type("n");
    EXPECT_EQ(1, run.run({commandSwitch, "GAME"}));
    EXPECT_EQ(oldTarget, dir.read("GAME.NES"));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.NES already exists! Overwrite? (y/n) n"));
    EXPECT_EQ(1, countLines(run.transcript(), "Program aborted."));
    EXPECT_TRUE(run.commands().empty());
    // The leftover working file is missing from this list: even a join the user declines clears it
    // away.
    EXPECT_EQ((std::vector<std::string>{"GAME.NES", "GAME.PRG"}), dir.names());
  }
}

TEST(Join, ExistingTargetReplacedOnYesUnderItsOwnName) {
  TempDir dir;
  // The target is found although its case differs from the name the join builds. The new image
  // must take over the existing name, so no second file GAME.NES may appear beside it.
  dir.write("game.nes", makeImage({.prgPages = 3}));
  dir.write("GAME.HDR", header(1, 1));
  dir.write("GAME.PRG", kPrg1);
  dir.write("GAME.CHR", kChr1);
  QuarvoRun run(dir.path());
  run.keys().type("y");
  EXPECT_EQ(0, run.run({"-j", "GAME"}));
  EXPECT_EQ(concat({header(1, 1), kPrg1, kChr1}), dir.read("game.nes"));
  EXPECT_EQ((std::vector<std::string>{"GAME.CHR", "GAME.HDR", "GAME.PRG", "game.nes"}), dir.names());
}

TEST(Join, EmptyTargetReplacedWithoutAQuestion) {
  TempDir dir;
  // A target of length 0 holds nothing to lose and counts as absent. No key is queued, so a
  // question here would get no yes.
  dir.write("GAME.NES", {});
  dir.write("GAME.HDR", header(1, 0));
  dir.write("GAME.PRG", kPrg1);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-j", "GAME"}));
  EXPECT_EQ(concat({header(1, 0), kPrg1}), dir.read("GAME.NES"));
  EXPECT_EQ(std::string::npos, run.transcript().find("Overwrite"));
}

// The parts and the target are named with the directory each time.
TEST(Join, CommandNamesEveryFileWithItsDirectory) {
  TempDir dir;
  dir.write("SUB/GAME.PRG", kPrg1);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-j", "SUB\\GAME"}));
  // The made-up header also goes into SUB, beside the parts, and not into the directory the
  // program runs in.
  EXPECT_EQ(std::vector<std::string>{"COPY /B SUB\\~QUARVO.$$$+SUB\\GAME.PRG SUB\\GAME.NES > NUL"},
            run.commands());
  EXPECT_EQ(concat({header(1, 0), kPrg1}), dir.read("SUB/GAME.NES"));
  // Nothing but SUB at the top level: no working file and no image ended up outside it.
  EXPECT_EQ((std::vector<std::string>{"SUB"}), dir.names());
}

TEST(Join, CommandOnADriveWithEveryPart) {
  TempDir dir;
  dir.write("NES/GAME.HDR", header(1, 1, true));
  dir.write("NES/GAME.TRN", kTrn);
  dir.write("NES/GAME.PRG", kPrg1);
  dir.write("NES/GAME.CHR", kChr1);
  dir.write("NES/GAME.FTR", kFtr);
  // Drive C is mapped to the temporary directory, so C:\NES\GAME.PRG is the file NES/GAME.PRG
  // written above.
  QuarvoRun run(dir.path(), {.driveRoots = {{'C', dir.path().string()}}});
  EXPECT_EQ(0, run.run({"-j", "C:\\NES\\GAME"}));
  EXPECT_EQ(std::vector<std::string>{"COPY /B C:\\NES\\GAME.HDR+C:\\NES\\GAME.TRN+C:\\NES\\GAME.PRG+"
                                     "C:\\NES\\GAME.CHR+C:\\NES\\GAME.FTR C:\\NES\\GAME.NES > NUL"},
            run.commands());
  EXPECT_EQ(concat({header(1, 1, true), kTrn, kPrg1, kChr1, kFtr}), dir.read("NES/GAME.NES"));
}

// "+" separates the sources in the command's text, but the names travel
// alongside it, so a "+" in a name is just a character.
TEST(Join, PlusInANameIsJoinedCorrectly) {
  TempDir dir;
  dir.write("A+B.PRG", kPrg1);
  dir.write("A+B.CHR", kChr1);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-j", "A+B"}));
  // Read as plain text, this command could just as well list the sources A, B.PRG, A and B.CHR;
  // the image check below shows that the right files were joined.
  EXPECT_EQ(std::vector<std::string>{"COPY /B ~QUARVO.$$$+A+B.PRG+A+B.CHR A+B.NES > NUL"}, run.commands());
  EXPECT_EQ(concat({header(1, 1), kPrg1, kChr1}), dir.read("A+B.NES"));
}

// The made-up header's name is cleared away at the end of every join, so it
// cannot be the name of the image a join leaves.
TEST(Join, TemporaryHeaderNameIsNoTarget) {
  TempDir dir;
  const Bytes precious = makeImage({});
  // The parts are complete and the overwrite question would get a yes, so the target's name is the
  // only thing left to refuse. Without that refusal the final clearing would delete the image.
  dir.write("~QUARVO.$$$", precious);
  dir.write("~QUARVO.HDR", header(1, 0));
  dir.write("~QUARVO.PRG", kPrg1);
  QuarvoRun run(dir.path());
  run.keys().type("y");
  EXPECT_EQ(1, run.run({"-j", "~QUARVO.$$$"}));
  EXPECT_EQ(precious, dir.read("~QUARVO.$$$"));
  EXPECT_EQ(1, countLines(run.transcript(), "~QUARVO.$$$: Bad filename!"));
}

// When the copy itself fails, the old target is untouched, nothing half
// joined is left, no success is claimed and the file ends abnormally.
TEST(Join, FailedCopyKeepsTheOldTarget) {
  // arm is a plain function pointer, which the lambdas below convert to because they capture
  // nothing.
  struct Fault {
    const char* label;
    void (*arm)(FailingFileSystem&);
  };
  // The image would take 16 + 32768 + 8192 = 40976 bytes, so room for 20016 runs out inside the
  // PRG data, with the copy already under way. The unreadable CHR part fails later, after header
  // and PRG have been read.
  const Fault faults[] = {
      {"unreadable CHR part", [](FailingFileSystem& fs) { fs.failReadsOf("GAME.CHR"); }},
      {"disk full", [](FailingFileSystem& fs) { fs.runOutOfSpaceAfter(16 + 20000); }},
  };
  for (const Fault& fault : faults) {
    for (const bool hasHeaderPart : {false, true}) {
      SCOPED_TRACE(std::string(fault.label) + (hasHeaderPart ? ", header part" : ", made-up header"));
      TempDir dir;
      const Bytes oldTarget = makeImage({.prgPages = 1, .chrPages = 0});
      dir.write("GAME.NES", oldTarget);
      if (hasHeaderPart) dir.write("GAME.HDR", header(2, 1));
      dir.write("GAME.PRG", kPrg2);
      dir.write("GAME.CHR", kChr1);
      // Taken after the setup and before the run, so comparing it afterwards reveals a leftover
      // working file or a partly written image under whatever name.
      const std::vector<std::string> before = dir.names();
      QuarvoRun run(dir.path());
      // The wrapper must be armed and installed before run.run(), and must live until that call
      // returns.
      FailingFileSystem fs(run.hostFileSystem());
      fault.arm(fs);
      run.useFileSystem(fs);
      run.keys().type("y");
      EXPECT_EQ(1, run.run({"-j", "GAME"}));
      EXPECT_EQ(oldTarget, dir.read("GAME.NES"));
      EXPECT_EQ(before, dir.names());
      // One command was issued, so the failure happened in the copy itself and not in the check of
      // the parts.
      EXPECT_EQ(1u, run.commands().size());
      EXPECT_NE(std::string::npos, run.screenText().find("Program aborted abnormally!"));
      EXPECT_EQ(std::string::npos, run.screenText().find("succesfully created!"));
      // Even with a made-up header, a failed copy must not lead on to the question about editing
      // it.
      EXPECT_EQ(std::string::npos, run.screenText().find("Edit this header"));
    }
  }
}

// Splitting an image and joining its parts gives it back byte for byte.
TEST(Join, SplitThenJoinGivesBackTheImage) {
  // The first shape sets mapper, byte 7 and reserved bytes, which cannot be worked out from part
  // sizes, so it only comes back if the split's header part is used. The others cover an image
  // without CHR and a footer of 70000 bytes, longer than a 16-bit length can count.
  const ImageShape shapes[] = {
      {.prgPages = 2, .chrPages = 1, .trainer = true, .mapper = 0x42, .byte7Low = 0x0B,
       .reserved = {1, 2, 3, 4, 5, 6, 7, 8}, .footer = pattern(100, 3)},
      {.prgPages = 8, .chrPages = 0, .byte6Flags = 0x03},
      {.prgPages = 5, .chrPages = 9, .mapper = 4, .footer = pattern(70000, 8)},
  };
  for (const ImageShape& shape : shapes) {
    SCOPED_TRACE(shape.prgPages);
    TempDir dir;
    const Bytes image = makeImage(shape);
    dir.write("GAME.NES", image);
    EXPECT_EQ(0, QuarvoRun(dir.path()).run({"-s", "GAME"}));
    // With the image gone, the join has no target to ask about, and the result can come only from
    // the parts.
    std::filesystem::remove(dir / "GAME.NES");
    EXPECT_EQ(0, QuarvoRun(dir.path()).run({"-j", "GAME"}));
    EXPECT_EQ(image, dir.read("GAME.NES"));
  }
}

// A join looks for the parts under the name up to its last dot, and builds
// each game from its own parts though another's share the first dot.
TEST(Join, NamesWithSeveralDotsTakeTheirOwnParts) {
  TempDir dir;
  const Bytes first = concat({header(1, 1), kPrg1, kChr1});
  const Bytes third = concat({header(2, 0, true), kTrn, kPrg2, kFtr});
  // Cut at the first dot, both names would become SUPER MARIO BROS and share their parts. The two
  // sets differ in size, 24592 bytes against 33299, so a mix-up cannot pass unnoticed.
  writeParts(dir, {{"SUPER MARIO BROS. (W).HDR", header(1, 1)},
                   {"SUPER MARIO BROS. (W).PRG", kPrg1},
                   {"SUPER MARIO BROS. (W).CHR", kChr1},
                   {"SUPER MARIO BROS. 3 (U).HDR", header(2, 0, true)},
                   {"SUPER MARIO BROS. 3 (U).TRN", kTrn},
                   {"SUPER MARIO BROS. 3 (U).PRG", kPrg2},
                   {"SUPER MARIO BROS. 3 (U).FTR", kFtr}});
  QuarvoRun runThird(dir.path());
  EXPECT_EQ(0, runThird.run({"-j", "Super Mario Bros. 3 (U).nes"})) << runThird.transcript();
  // With no target there yet, the image gets the upper-case name, although the argument was typed
  // in mixed case.
  EXPECT_EQ(third, dir.read("SUPER MARIO BROS. 3 (U).NES"));
  EXPECT_EQ((std::vector<std::string>{"COPY /B SUPER MARIO BROS. 3 (U).HDR+SUPER MARIO BROS. 3 (U).TRN+"
                                      "SUPER MARIO BROS. 3 (U).PRG+SUPER MARIO BROS. 3 (U).FTR "
                                      "SUPER MARIO BROS. 3 (U).NES > NUL"}),
            runThird.commands());
  EXPECT_EQ(1, countLines(runThird.transcript(), "SUPER MARIO BROS. 3 (U).NES succesfully created!"));
  // The second join runs with the other game's parts and finished image still in the directory,
  // and must use neither.
  QuarvoRun runFirst(dir.path());
  EXPECT_EQ(0, runFirst.run({"-j", "Super Mario Bros. (W).nes"})) << runFirst.transcript();
  EXPECT_EQ(first, dir.read("SUPER MARIO BROS. (W).NES"));
}

// Split, then join, of a name with several dots gives the image back.
TEST(Join, SplitThenJoinOfANameWithSeveralDots) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1, .trainer = true, .footer = pattern(9, 4)});
  dir.write("Zelda II - The Adventure of Link (U) v1.1.nes", image);
  EXPECT_EQ(0, QuarvoRun(dir.path()).run({"-s", "Zelda II - The Adventure of Link (U) v1.1.nes"}));
  // The name keeps "V1.1", since only the text after the last dot is replaced.
  EXPECT_TRUE(dir.exists("ZELDA II - THE ADVENTURE OF LINK (U) V1.1.PRG"));
  // Removed under the mixed-case name it was written with; the join then creates the upper-case
  // one read below.
  std::filesystem::remove(dir / "Zelda II - The Adventure of Link (U) v1.1.nes");
  EXPECT_EQ(0, QuarvoRun(dir.path()).run({"-j", "Zelda II - The Adventure of Link (U) v1.1.nes"}));
  EXPECT_EQ(image, dir.read("ZELDA II - THE ADVENTURE OF LINK (U) V1.1.NES"));
}

}  // namespace
}  // namespace quarvo::testing

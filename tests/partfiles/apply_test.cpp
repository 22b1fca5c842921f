#include <gtest/gtest.h>

#include <algorithm>

#include "support/byte_pieces.h"
#include "support/image_builder.h"

namespace quarvo::testing {
namespace {

// The image with `bytes` laid over it from `at` on.
Bytes overlaid(Bytes image, std::size_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
  return image;
}

struct ApplyCase {
  const char* label;
  const char* commandSwitch;
  const char* part;  // the part file written beside the image
  Bytes partBytes;
  std::size_t at;    // where they land in the image
  Bytes landed;      // what lands there
  const char* line;
};

// A header part of mapper 33, 9 PRG and 9 CHR pages, 1-8 in bytes 8-15.
const Bytes kHeader = ImageBuilder().pages(9, 9).mapper(0x21).reserved({1, 2, 3, 4, 5, 6, 7, 8}).header();
// A header part begins with the signature; the bytes after it are anything.
const Bytes kSignature = {'N', 'E', 'S', 0x1A};

const ApplyCase kInPlaceCases[] = {
    // The length stays, even though the new header describes another size.
    {"a whole header", "-jh", "GAME.HDR", kHeader, 0, kHeader, "GAME.HDR successfully applied to GAME.NES!"},
    {"a short header ends in zeros", "-jh", "GAME.HDR", concat({kSignature, pattern(6, 1)}), 0,
     concat({kSignature, pattern(6, 1), Bytes(6, 0)}), "GAME.HDR successfully applied to GAME.NES!"},
    {"a long header gives its first 16 bytes", "-j:h", "GAME.HDR", concat({kSignature, pattern(36, 2)}), 0,
     concat({kSignature, pattern(12, 2)}),
     "GAME.HDR successfully applied to GAME.NES!"},
    {"a trainer over a trainer", "-jt", "GAME.TRN", pattern(512, 3), 16, pattern(512, 3),
     "GAME.TRN successfully applied to GAME.NES!"},
    {"a short trainer ends in zeros", "-jt", "GAME.TRN", pattern(100, 4), 16,
     concat({pattern(100, 4), Bytes(412, 0)}), "GAME.TRN successfully applied to GAME.NES!"},
};

TEST(Apply, WritesThePartInPlace) {
  for (const ApplyCase& c : kInPlaceCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .trainer = true, .footer = pattern(5, 5)});
    dir.write("GAME.NES", image);
    dir.write(c.part, c.partBytes);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({c.commandSwitch, "GAME"}));
    EXPECT_EQ(overlaid(image, c.at, c.landed), dir.read("GAME.NES"));
    EXPECT_EQ(c.partBytes, dir.read(c.part));
    EXPECT_EQ(1, countLines(run.transcript(), c.line));
    EXPECT_FALSE(dir.exists("GAME.BAK"));
  }
}

// An image without a trainer is rebuilt with room for one: the trainer bit
// set, the part's bytes after the header, everything else 512 bytes on.
TEST(Apply, TrainerIntoAnImageWithoutOne) {
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "with backup" : "without backup");
    TempDir dir;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .footer = pattern(7, 6)});
    const Bytes trainer = pattern(512, 7);
    dir.write("GAME.NES", image);
    dir.write("GAME.TRN", trainer);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({backup ? "-jt" : "-jtb", "GAME"}));
    Bytes header = slice(image, 0, 16);
    header[6] |= 0x04;
    EXPECT_EQ(concat({header, trainer, slice(image, 16, image.size() - 16)}), dir.read("GAME.NES"));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.TRN successfully applied to GAME.NES!"));
    if (backup) {
      EXPECT_EQ(image, dir.read("GAME.BAK"));
    } else {
      EXPECT_FALSE(dir.exists("GAME.BAK"));
    }
    EXPECT_FALSE(dir.exists("~QUARVO.$$$"));
  }
}

// The trainer test reads the header just applied: it says there is a trainer,
// so nothing is rebuilt and the trainer lands on what was PRG data.
TEST(Apply, HeaderThenTrainerInOneRun) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1});
  Bytes newHeader = slice(image, 0, 16);
  newHeader[6] |= 0x04;
  const Bytes trainer = pattern(512, 8);
  dir.write("GAME.NES", image);
  dir.write("GAME.HDR", newHeader);
  dir.write("GAME.TRN", trainer);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-jht", "GAME"}));
  EXPECT_EQ(overlaid(overlaid(image, 0, newHeader), 16, trainer), dir.read("GAME.NES"));
  EXPECT_EQ(1, countLines(run.transcript(), "GAME.HDR successfully applied to GAME.NES!"));
  EXPECT_EQ(1, countLines(run.transcript(), "GAME.TRN successfully applied to GAME.NES!"));
  EXPECT_FALSE(dir.exists("GAME.BAK"));
}

struct MissingCase {
  const char* label;
  const char* commandSwitch;
  std::vector<const char*> files;  // written beside each other; "GAME.NES" is the image
  std::vector<const char*> lines;  // printed, in this order
};

const MissingCase kMissingCases[] = {
    {"no header part", "-jh", {"GAME.NES"}, {"GAME.HDR not found!", "Program aborted."}},
    {"header, no image", "-jh", {"GAME.HDR"}, {"GAME.NES not found!", "Program aborted."}},
    {"no trainer part", "-jt", {"GAME.NES"}, {"GAME.TRN not found!", "Program aborted."}},
    {"trainer, no image", "-jt", {"GAME.TRN"}, {"GAME.NES not found!", "Program aborted."}},
    {"header applied, no trainer part", "-jht", {"GAME.NES", "GAME.HDR"},
     {"GAME.HDR successfully applied to GAME.NES!", "GAME.TRN not found!", "Program aborted."}},
    {"no header part: the trainer is not tried", "-jht", {"GAME.NES", "GAME.TRN"},
     {"GAME.HDR not found!", "Program aborted."}},
};

TEST(Apply, MissingFilesStopTheApply) {
  for (const MissingCase& c : kMissingCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 0});
    const Bytes part = pattern(512, 9);
    for (const char* name : c.files) {
      const std::string file = name;
      dir.write(file, file == "GAME.NES" ? image : file == "GAME.HDR" ? concat({kSignature, part}) : part);
    }
    QuarvoRun run(dir.path());
    EXPECT_EQ(1, run.run({c.commandSwitch, "GAME"}));
    std::string expected;
    for (const char* line : c.lines) expected += std::string(line) + "\n";
    EXPECT_NE(std::string::npos, run.transcript().find(expected)) << run.transcript();
    EXPECT_EQ(std::string::npos, run.transcript().find("File not found"));
    // A missing image is reported, never created.
    const bool hadImage = std::find(c.files.begin(), c.files.end(), std::string_view("GAME.NES")) != c.files.end();
    EXPECT_EQ(hadImage, dir.exists("GAME.NES"));
    EXPECT_EQ(std::string::npos, run.transcript().find("TRN successfully"));
  }
}

TEST(Apply, OtherPartLettersDoNothing) {
  for (const char* commandSwitch : {"-jp", "-jc", "-jf"}) {
    SCOPED_TRACE(commandSwitch);
    TempDir dir;
    const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
    dir.write("GAME.NES", image);
    dir.write("GAME.HDR", pattern(16, 1));
    dir.write("GAME.TRN", pattern(512, 2));
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({commandSwitch, "GAME"}));
    EXPECT_EQ(image, dir.read("GAME.NES"));
    // The title line and nothing else.
    EXPECT_EQ(1, std::count(run.transcript().begin(), run.transcript().end(), '\n')) << run.transcript();
  }
}

// An apply takes the header part under the name up to its last dot.
TEST(Apply, ANameWithSeveralDotsTakesItsOwnPart) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
  dir.write("Super Mario Bros. 3 (U).nes", image);
  dir.write("SUPER MARIO BROS.HDR", concat({kSignature, pattern(12, 3)}));
  dir.write("SUPER MARIO BROS. 3 (U).HDR", kHeader);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-jh", "Super Mario Bros. 3 (U).nes"})) << run.transcript();
  EXPECT_EQ(overlaid(image, 0, kHeader), dir.read("Super Mario Bros. 3 (U).nes"));
  EXPECT_EQ(1, countLines(run.transcript(),
                          "SUPER MARIO BROS. 3 (U).HDR successfully applied to SUPER MARIO BROS. 3 (U).NES!"));
}

// A header part that does not begin with the signature is no header: laid
// over the image it would leave the image without one, with no backup to go
// back to. It is refused in one line, and nothing is written.
TEST(Apply, AHeaderPartWithoutTheSignatureIsRefused) {
  const struct {
    const char* label;
    Bytes part;
  } cases[] = {
      {"two bytes", {'X', 'Y'}},
      {"three bytes of the signature", {'N', 'E', 'S'}},
      {"a signature with the wrong fourth byte", {'N', 'E', 'S', 0x1B, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"sixteen bytes of something else", pattern(16, 7)},
      {"an empty part counts as missing", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* commandSwitch : {"-jh", "-jht", "-j:th"}) {
      SCOPED_TRACE(commandSwitch);
      TempDir dir;
      const Bytes image = makeImage({.prgPages = 1, .chrPages = 1});
      dir.write("GAME.NES", image);
      dir.write("GAME.HDR", c.part);
      dir.write("GAME.TRN", pattern(512, 8));
      QuarvoRun run(dir.path());
      EXPECT_EQ(1, run.run({commandSwitch, "GAME"}));
      const std::string refusal = c.part.empty() ? "GAME.HDR not found!" : "GAME.HDR holds no valid header!";
      EXPECT_NE(std::string::npos, run.transcript().find(refusal + "\nProgram aborted.\n")) << run.transcript();
      EXPECT_EQ(image, dir.read("GAME.NES"));
      EXPECT_EQ(std::string::npos, run.transcript().find("successfully applied")) << "nor the trainer";
      std::vector<std::string> expected = {"GAME.NES", "GAME.TRN"};
      if (!c.part.empty()) expected.insert(expected.begin(), "GAME.HDR");
      EXPECT_EQ(expected, dir.names()) << "no backup, no working file";
    }
  }
}

// The signature and less than a whole header: the rest is zeros, as ever.
TEST(Apply, AShortHeaderPartWithTheSignatureEndsInZeros) {
  TempDir dir;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .mapper = 0x11});
  dir.write("GAME.NES", image);
  dir.write("GAME.HDR", kSignature);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-jh", "GAME"}));
  EXPECT_EQ(overlaid(image, 0, concat({kSignature, Bytes(12, 0)})), dir.read("GAME.NES"));
}

}  // namespace
}  // namespace quarvo::testing

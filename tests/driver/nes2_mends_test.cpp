// NES 2.0 images the old reading destroyed or misreported, through the whole
// program: a dump cut short, a header part alone, a header applied whose
// sizes do not fit, the extended console types, and files shorter than
// their headers state.

#include <gtest/gtest.h>

#include <sstream>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "ui/editor_test_support.h"

namespace quarvo::testing {
namespace {

std::vector<std::string> questions(const std::string& transcript) {
  std::vector<std::string> found;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(y/n)") != std::string::npos) found.push_back(line);
  }
  return found;
}

// 300 PRG pages and 4 CHR pages: the old reading of byte 4 (0x2C) is 44
// pages, so the old format would see 753,680 bytes and a 4 MiB "footer".
const Nes2Shape kBigDump{.prg = 300, .chr = 4, .mapper = 1};

// The dump of the report, one byte short: read as NES 2.0, shown as it is
// with one line about the missing byte, and nothing offered. The keys that
// the old reading took for "remove junk" and "truncate" change nothing.
TEST(Nes2Mends, ADumpCutShortIsShownAsItIs) {
  for (const char* command : {"-c", "-cb"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    Bytes image = makeNes2Image(kBigDump);
    image.pop_back();
    ASSERT_EQ(4947983u, image.size());
    dir.write("S.NES", image);
    QuarvoRun run(dir.path());
    run.keys().type("yyn");
    run.run({command, "s.nes"});
    ASSERT_FALSE(run.keyWaitScreens().empty());
    const ScreenModel& asked = run.keyWaitScreens().front();  // at the edit question
    EXPECT_EQ("16kB ROM pages   : 300 (4800kB)", asked.rowUtf8(4)) << run.transcript();
    EXPECT_EQ("8kB VROM pages   : 4 (32kB)", asked.rowUtf8(5));
    EXPECT_EQ(1, countLines(run.transcript(), "This file is 1 bytes shorter than specified in the header."))
        << run.transcript();
    EXPECT_FALSE(contains(run.transcript(), "junk"));
    EXPECT_FALSE(contains(run.transcript(), "longer than specified"));
    EXPECT_EQ(std::vector<std::string>{"Edit this header? (y/n) y"}, questions(run.transcript()));
    EXPECT_TRUE(image == dir.read("S.NES"));
    EXPECT_EQ(std::vector<std::string>{"S.NES"}, dir.names()) << "no backup, no working file";
  }
}

// A header part alone (16 bytes) is read as NES 2.0: the check asks nothing
// of junk, the editor shows the NES 2.0 fields, and what it saves reads back
// as NES 2.0.
TEST(Nes2Mends, AHeaderPartIsReadAsNes2) {
  TempDir dir;
  const Bytes image = makeNes2Image({.prg = 2, .chr = 1, .mapper = 0x1F4, .submapper = 2});
  dir.write("GAME.NES", image);
  {
    QuarvoRun split(dir.path());
    ASSERT_EQ(0, split.run({"-s", "game"}));
  }
  ASSERT_EQ(slice(image, 0, 16), dir.read("GAME.HDR"));

  QuarvoRun check(dir.path());
  check.keys().type("yyyy");
  check.run({"-c:e", "game.hdr"});
  EXPECT_EQ("500 ???                   ???", check.row(14)) << check.transcript();
  EXPECT_TRUE(check.row(15).starts_with("Submapper : 2")) << check.row(15);
  EXPECT_EQ(std::vector<std::string>{}, questions(check.transcript()));
  EXPECT_EQ(1, countLines(check.transcript(), "This file is 40960 bytes shorter than specified in the header."));
  EXPECT_EQ(slice(image, 0, 16), dir.read("GAME.HDR"));

  QuarvoRun edit(dir.path());
  pressKeys(edit.keys(), "Enter 3 8 3 9 Down Enter 3 8 3 9 S");
  EXPECT_EQ(0, edit.run({"-e", "game.hdr"}));
  const Bytes saved = dir.read("GAME.HDR");
  ASSERT_EQ(16u, saved.size());
  EXPECT_EQ((Bytes{0xFF, 0xFF}), slice(saved, 4, 2));
  EXPECT_EQ(0xEE, saved[9]) << "the high nibbles of both counts";
  EXPECT_EQ(slice(image, 6, 3), slice(saved, 6, 3)) << "the mapper and the mark stay";

  QuarvoRun list(dir.path());
  EXPECT_EQ(1, list.run({"-l", "game.hdr"}));
  EXPECT_TRUE(list.transcript().starts_with("NES2    500.2   61424k 30712k H - -")) << list.transcript();
  EXPECT_TRUE(contains(list.transcript(), " short:" + std::to_string(3839ull * 16384 + 3839ull * 8192) + " "))
      << list.transcript();
}

// A NES 2.0 header part is applied even when its sizes do not fit the
// image, and one line says so; an old-format part is applied as ever.
TEST(Nes2Mends, AnAppliedHeaderThatDoesNotFitSaysSo) {
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1});  // 40,976 bytes
  Bytes nes2Part = nes2Header({.prg = 1000, .chr = 1});
  Bytes oldPart = slice(makeImage({.prgPages = 8, .chrPages = 1}), 0, 16);
  const struct {
    const char* what;
    Bytes part;
    std::string line;  // "" for none
  } cases[] = {
      {"NES 2.0: 1000 PRG pages", nes2Part,
       "GAME.NES is " + std::to_string(16 + 1000 * 16384 + 8192 - 40976) + " bytes shorter than GAME.HDR states!"},
      {"NES 2.0 sizes that fit", nes2Header({.prg = 2, .chr = 1}), ""},
      {"the old format, 8 PRG pages", oldPart, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", image);
    dir.write("GAME.HDR", c.part);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-jh", "game"}));
    EXPECT_EQ(1, countLines(run.transcript(), "GAME.HDR successfully applied to GAME.NES!")) << run.transcript();
    EXPECT_EQ(c.line.empty() ? 0 : 1, countLines(run.transcript(), c.line.empty() ? "shorter than" : c.line))
        << run.transcript();
    EXPECT_TRUE(concat({c.part, slice(image, 16, image.size() - 16)}) == dir.read("GAME.NES"));
  }
}

// Every extended console type by the name NES 2.0 gives it; 13-15 are reserved.
TEST(Nes2Mends, ExtendedConsoleTypesByTheirNames) {
  const char* const names[] = {
      "Extended: Normal NES",
      "Extended: VS Unisystem",
      "Extended: PlayChoice-10",
      "Famiclone with decimal mode",
      "NES/Famicom with EPSM module or plug-through cartridge",
      "V.R. Technology VT01",
      "V.R. Technology VT02",
      "V.R. Technology VT03",
      "V.R. Technology VT09",
      "V.R. Technology VT32",
      "V.R. Technology VT369",
      "UMC UM6578",
      "Famicom Network System",
      "Extended type 13 (reserved)",
      "Extended type 14 (reserved)",
      "Extended type 15 (reserved)",
  };
  for (int type = 0; type < 16; ++type) {
    TempDir dir;
    dir.write("GAME.NES", makeNes2Image({.console = 3, .byte13 = static_cast<std::uint8_t>(type)}));
    QuarvoRun run(dir.path());
    run.run({"-c:eq", "game"});
    EXPECT_EQ(std::string("Hardware Type    : ") + names[type], run.row(11)) << type;
  }
}

// A file shorter than its header states: the listing says short:N (exit 1)
// and the information shows the missing bytes; the check of an old-format
// file says nothing of it, as it never did.
TEST(Nes2Mends, ShortFilesAreReported) {
  const Bytes oldImage = makeImage({.prgPages = 2, .chrPages = 1});
  const Bytes playChoice = makeNes2Image({.prg = 2, .chr = 1, .console = 2, .following = pattern(8192 + 32, 9)});
  const struct {
    const char* what;
    Bytes image;
    std::uint64_t missing;
    bool checkSaysSo;
  } cases[] = {
      {"an old-format image one byte short", slice(oldImage, 0, oldImage.size() - 1), 1, false},
      {"a bare 10-byte header", slice(oldImage, 0, 10), oldImage.size() - 10, false},
      {"a PlayChoice-10 image missing half its PROM", slice(playChoice, 0, playChoice.size() - 16), 16, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", c.image);
    QuarvoRun list(dir.path());
    EXPECT_EQ(1, list.run({"-l", "game"}));
    EXPECT_TRUE(contains(list.transcript(), " short:" + std::to_string(c.missing) + " GAME.NES\n"))
        << list.transcript();

    QuarvoRun info(dir.path());
    EXPECT_EQ(0, info.run({"-i", "game"}));
    EXPECT_EQ(1, countLines(info.transcript(), "Missing bytes    : " + std::to_string(c.missing) +
                                                   " (the file is shorter than its header states)"))
        << info.transcript();

    QuarvoRun check(dir.path());
    check.run({"-c:eq", "game"});
    EXPECT_EQ(c.checkSaysSo, contains(check.transcript(), "bytes shorter than specified in the header."))
        << check.transcript();
    EXPECT_TRUE(c.image == dir.read("GAME.NES"));
  }
}

}  // namespace
}  // namespace quarvo::testing

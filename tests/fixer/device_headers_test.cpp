// Headers for a device: -f:1 writes every header in the old format (for a
// flash cartridge that reads nothing else) and refuses an image that needs
// NES 2.0; -f:m clears bytes 14 and 15 of a NES 2.0 header (for a console
// that refuses them set). Through the whole program, on NES 2.0 images that
// a database in NstDatabase's form knows.

#include <gtest/gtest.h>

#include <sstream>

#include "fixer/fix_fixtures.h"

namespace quarvo::testing {
namespace {

// The newline that ends the last line adds no empty entry, and empty text gives an empty list.
// Comparing the result with a one-element vector therefore also fails on an extra or missing line
// of output.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The PRG and CHR bytes of a NES 2.0 image (no trainer).
Bytes prgChrOf(const Bytes& image, const Nes2Shape& shape) {
  // The offset of 16 holds only while no trainer sits between header and PRG. Data after the CHR
  // area stays out, so the database entry built from this covers PRG and CHR alone even when the
  // shape has following bytes.
  return slice(image, 16, nes2AreaBytes(shape.prg, 16384) + nes2AreaBytes(shape.chr, 8192));
}

// One run of the first test: the image to build, the facts the database states about it, the
// letters put after "-f", and the outcome expected. The facts must agree with the shape, as 3 PRG
// pages do with prgKib 48.
struct Device {
  const char* what;
  Nes2Shape shape;
  NstFacts facts;
  std::string subcommands;
  Bytes after;       // the header afterwards (empty: as it was)
  // The path goes in before the first colon; without a colon it goes at the end. "fixed" only
  // marks the case, and the full line is then computed from both images.
  std::string line;  // after the path
  int status;
};

// Bytes 8 to 15 are zero. In oldHeader(3, 1, 0x42) the high nibble of byte 6 is the low half of
// mapper 4 and bit 1 is the battery.
Bytes oldHeader(std::uint8_t prg, std::uint8_t chr, std::uint8_t byte6, std::uint8_t byte7 = 0) {
  return concat({Bytes{'N', 'E', 'S', 0x1A, prg, chr, byte6, byte7}, zeros(8)});
}

TEST(DeviceHeaders, OldFormatOnlyAndNes2WithBytes14And15Zero) {
  // The old format has eight bits for the mapper, so 547 cannot fit.
  const Nes2Shape big{.prg = 2, .chr = 1, .mapper = 547, .byte6Flags = 0x01};
  // The submapper and the NVRAM size are lost in the old format, yet the conversion is expected to
  // succeed: the battery bit stays.
  const Nes2Shape mmc3{.prg = 3, .chr = 1, .mapper = 4, .submapper = 1, .byte6Flags = 0x02, .byte10 = 0x70,
                       .byte12 = 1};
  const Nes2Shape misc{.prg = 4, .chr = 1, .mapper = 1, .byte14 = 1, .following = pattern(64, 3)};
  // Both bytes are set here, and the 64 bytes behind CHR show whether a header change disturbs
  // what follows.
  const Nes2Shape device{.prg = 5, .chr = 1, .byte14 = 1, .byte15 = 0x02, .following = pattern(64, 4)};
  const Device cases[] = {
      {"a mapper above 255, as it is", big, {.mapper = 547, .vertical = true}, "", {}, "ok", 0},
      {"a mapper above 255 in the old format", big, {.mapper = 547, .vertical = true}, "1", {},
       "failed: cannot be written in the old format: mapper 547", 1},
      {"a mapper above 255, bytes 14 and 15 already zero", big, {.mapper = 547, .vertical = true}, "m", {}, "ok", 0},
      {"NES 2.0 with a submapper and NVRAM, as it is", mmc3, {.prgKib = 48, .mapper = 4, .battery = true}, "", {},
       "ok", 0},
      {"NES 2.0 with a submapper and NVRAM into the old format", mmc3,
       {.prgKib = 48, .mapper = 4, .battery = true}, "1", oldHeader(3, 1, 0x42), "fixed", 0},
      {"misc ROMs need NES 2.0", misc, {.prgKib = 64, .mapper = 1}, "1", {},
       "failed: cannot be written in the old format: misc ROMs 1", 1},
      {"bytes 14 and 15 cleared, the data after CHR kept", device, {.prgKib = 80}, "m",
       [&] {
         Bytes header = nes2Header(device);
         // Starting from the full header means that a change to any other byte fails the
         // comparison.
         header[14] = header[15] = 0;
         return header;
       }(),
       "fixed", 0},
      {"bytes 14 and 15 as they are", device, {.prgKib = 80}, "", {}, "ok", 0},
  };
  for (const Device& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes image = makeNes2Image(c.shape);
    dir.write("game.nes", image);
    dir.writeText("db.xml", nstDatabase(nstEntryFor(prgChrOf(image, c.shape), c.facts)));
    QuarvoRun run(dir.path());
    run.useDatabase((dir / "db.xml").string());
    EXPECT_EQ(c.status, run.run({"-f" + c.subcommands, "game"}));
    // Only the 16 header bytes may differ; everything behind them, trailing data included, comes
    // from the original image.
    const Bytes expected = c.after.empty() ? image : concat({c.after, slice(image, 16, image.size() - 16)});
    EXPECT_EQ(expected, dir.read("game.nes")) << "the data stays as it was";
    // "failed: cannot be written in the old format: mapper 547" becomes "failed game.nes: cannot
    // be written in the old format: mapper 547"; the second colon stays in the tail. "ok" becomes
    // "ok game.nes".
    std::string line = c.line.substr(0, c.line.find(':')) + " game.nes" +
                       (c.line.find(':') == std::string::npos ? "" : c.line.substr(c.line.find(':')));
    if (c.line == "fixed") line = fixedLine("game.nes", image, expected);
    EXPECT_EQ(std::vector<std::string>{line}, linesOf(run.output()));

    // The second run works on the first one's result. A refused image is refused again with status
    // 1, and a fixed one must give 0.
    QuarvoRun again(dir.path());
    again.useDatabase((dir / "db.xml").string());
    EXPECT_EQ(c.status, again.run({"-f" + c.subcommands, "game"}));
    EXPECT_EQ(expected, dir.read("game.nes")) << "a second run changes nothing more";
  }
}

// The same with the header nes20db gives: NES 2.0, whatever the image has.
TEST(DeviceHeaders, FromTheNesTwoHeaderDatabase) {
  const Game big{.seed = 11, .mapper = 547, .vertical = true};
  const Game mmc3{.seed = 12, .mapper = 4, .battery = true};
  const Game bare{.seed = 13, .mapper = 1, .vertical = true};
  // The entries match the header bytes set below: expansion type 1 is byte 15, and 8192 bytes of
  // NVRAM are the 7 in byte10 0x70, as 64 << 7 is 8192.
  const std::string database = nes20db(nes20dbEntry(big, 0, "\t\t<expansion type=\"1\"/>\n") +
                                       nes20dbEntry(mmc3, 1, "\t\t<prgnvram size=\"8192\"/>\n") +
                                       nes20dbEntry(bare));
  const Bytes bigHeader = nes20dbHeader(big, {.byte15 = 1});
  const Bytes bigPlain = nes20dbHeader(big);
  const Bytes mmc3Header = nes20dbHeader(mmc3, {.submapper = 1, .byte10 = 0x70});
  const Bytes mmc3Old = rightImage(mmc3).header();
  const Bytes bareOld = rightImage(bare).header();
  const struct {
    const char* what;
    Bytes image;
    std::string subcommands;
    // The whole file, unlike the header alone in the first test, because a headerless dump grows
    // by its new header.
    Bytes after;
    std::string line;  // "ok", "fixed", or a failed line's detail
  } cases[] = {
      {"mapper 547 as nes20db gives it", withHeader(bigHeader, big), "", withHeader(bigHeader, big), "ok"},
      {"mapper 547 in the old format", withHeader(bigHeader, big), "1", withHeader(bigHeader, big),
       "cannot be written in the old format: mapper 547"},
      {"mapper 547 without its expansion device", withHeader(bigHeader, big), "m", withHeader(bigPlain, big),
       "fixed"},
      {"an old-format header becomes NES 2.0", rightImage(mmc3).build(), "", withHeader(mmc3Header, mmc3),
       "fixed"},
      {"and stays as it is in the old format", rightImage(mmc3).build(), "1", rightImage(mmc3).build(), "ok"},
      {"a NES 2.0 header goes back to the old format", withHeader(mmc3Header, mmc3), "1",
       withHeader(mmc3Old, mmc3), "fixed"},
      {"a headerless dump gets the old format's header", gameData(bare), "1", withHeader(bareOld, bare), "fixed"},
      {"or the NES 2.0 header", gameData(bare), "m", withHeader(nes20dbHeader(bare), bare), "fixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("game.nes", c.image);
    dir.writeText("nes20db.xml", database);
    QuarvoRun run(dir.path());
    run.useDatabase((dir / "nes20db.xml").string());
    // Text other than the two markers is the detail of a refusal, which also makes the expected
    // status 1.
    const bool failed = c.line != "ok" && c.line != "fixed";
    EXPECT_EQ(failed ? 1 : 0, run.run({"-f" + c.subcommands, "game"}));
    EXPECT_EQ(c.after, dir.read("game.nes"));
    std::string line = failed ? "failed game.nes: " + c.line : c.line == "ok" ? "ok game.nes" : "";
    if (c.line == "fixed") {
      // Only the headerless dumps grow, so the size tells when the extra note is due; swapping one
      // 16-byte header for another keeps it equal.
      line = fixedLine("game.nes", c.image, c.after, c.image.size() < c.after.size() ? ", header added" : "");
    }
    EXPECT_EQ(std::vector<std::string>{line}, linesOf(run.output()));
  }
}

}  // namespace
}  // namespace quarvo::testing

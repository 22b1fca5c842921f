// The tile sheet (-v:p): GAME.PNG beside the image, decoded here with zlib
// to exactly the pixels of the tiles; the question when one exists; and a
// failure at every step of its writing leaves the old sheet or the new one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "faults/fault_walk.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "viewer/tile_fixture.h"

namespace quarvo::testing {
namespace {

// Checks the sheet that -v:p writes by running the program in a temporary directory and comparing
// decoded pixels, transcript lines and directory contents. Most expected pixels are computed apart
// from the program, by expectedSheet() from the raw tile bytes, or by knownPixel() from the tile
// number. sheetOf() handles the runs that start without a sheet, while tests that need an old
// sheet, scripted keys or injected failures set up their own directory.
constexpr std::size_t kPrg = ImageBuilder::kPrgPageSize;
constexpr std::size_t kChr = ImageBuilder::kChrPageSize;

// The sheet the tiles of `area` make: 16 across, rows of 8 pixels, the last
// row of tiles filled up with tiles of 0 bytes.
std::vector<std::vector<int>> expectedSheet(const Bytes& area) {
  // A row of tiles takes 16 * 16 = 256 bytes, and a part row counts as a whole one: 8092 bytes
  // give 8347 / 256 = 32 rows, so 256 rows of pixels.
  const std::size_t tileRows = (area.size() + 255) / 256;
  std::vector<std::vector<int>> pixels(tileRows * 8, std::vector<int>(128, 0));
  for (std::size_t y = 0; y < pixels.size(); ++y) {
    for (std::size_t x = 0; x < 128; ++x) {
      const std::size_t tile = (y / 8) * 16 + x / 8;
      // Past the end of the area bytes read as 0, which pads both a tile cut in its middle and the
      // places after the last tile.
      const auto byteAt = [&](std::size_t i) { return i < area.size() ? area[i] : 0; };
      // Bit 7 is the leftmost pixel.
      const int bit = 7 - static_cast<int>(x % 8);
      // A tile's first 8 bytes hold the low bit of each pixel and its next 8 the high bit, one
      // byte per row, so values run from 0 to 3.
      pixels[y][x] = ((byteAt(tile * 16 + y % 8) >> bit) & 1) | (((byteAt(tile * 16 + 8 + y % 8) >> bit) & 1) << 1);
    }
  }
  return pixels;
}

struct Sheet {
  int status;
  std::string transcript;
  DecodedPng png;
  std::vector<std::string> names;
};

// Runs -v:p on `image` in a fresh directory and takes out all that the tests look at before that
// directory goes out of scope. Without a GAME.PNG, `png` stays a default DecodedPng, so the
// caller's comparisons fail instead of the read.
Sheet sheetOf(const Bytes& image, const std::string& typed = "game") {
  TempDir dir;
  dir.write("game.nes", image);
  QuarvoRun run(dir.path());
  const int status = run.run({"-v:p", typed});
  return {status, run.transcript(), dir.exists("GAME.PNG") ? decodePng(dir.read("GAME.PNG")) : DecodedPng{},
          dir.names()};
}

TEST(TileSheet, ThePixelsOfTheKnownTiles) {
  const Bytes chr = knownTiles(0, 2 * kChr / 16);
  // The PRG gets another pattern than the CHR, so a sheet drawn from the wrong area would not
  // match.
  const Sheet sheet = sheetOf(ImageBuilder().prg(knownTiles(0, kPrg / 16, 1)).chr(chr).build());
  EXPECT_EQ(0, sheet.status);
  EXPECT_TRUE(contains(sheet.transcript, "\nGAME.PNG written: the 1024 tiles of the CHR data.\n")) << sheet.transcript;
  EXPECT_EQ((std::vector<std::string>{"GAME.PNG", "game.nes"}), sheet.names);
  // These must hold before the loop below, which takes its bounds from the decoded size.
  ASSERT_EQ(128u, sheet.png.width);
  ASSERT_EQ(1024u / 16 * 8, sheet.png.height);
  // Only neighbouring repeats are folded, so the data may be split over several IDAT chunks, but a
  // chunk out of order still shows.
  EXPECT_EQ((std::vector<std::string>{"IHDR", "IDAT", "IEND"}), [&] {
    std::vector<std::string> kinds = sheet.png.chunks;
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
  }());
  for (std::size_t y = 0; y < sheet.png.height; ++y) {
    for (std::size_t x = 0; x < 128; ++x) {
      ASSERT_EQ(knownPixel((y / 8) * 16 + x / 8, static_cast<int>(x % 8), static_cast<int>(y % 8)),
                sheet.png.pixels[y][x])
          << "pixel " << x << "," << y;
    }
  }
}

TEST(TileSheet, WhichBytesMakeTheSheet) {
  const Bytes prg = knownTiles(0, 2 * kPrg / 16, 1);
  const Bytes chr = knownTiles(0, kChr / 16, 2);
  // `area` holds the bytes the sheet must show. In the last case 8192 - 100 = 8092 bytes make
  // 505.75 tiles, and the part tile counts, hence 506 in the message.
  const struct {
    const char* what;
    Bytes image;
    Bytes area;
    std::string line;
  } cases[] = {
      {"CHR-RAM: the PRG data", ImageBuilder().prg(prg).chrPages(0).build(), prg,
       "GAME.PNG written: the 2048 tiles of the PRG data."},
      {"after a trainer", ImageBuilder().trainer().prg(slice(prg, 0, kPrg)).chr(chr).build(), chr,
       "GAME.PNG written: the 512 tiles of the CHR data."},
      {"not the footer", ImageBuilder().prg(slice(prg, 0, kPrg)).chr(chr).footer(pattern(300, 9)).build(), chr,
       "GAME.PNG written: the 512 tiles of the CHR data."},
      {"an area the file's end cuts short, the rest 0", ImageBuilder().prg(slice(prg, 0, kPrg)).chr(chr).cutShort(100).build(),
       slice(chr, 0, kChr - 100), "GAME.PNG written: the 506 tiles of the CHR data."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Sheet sheet = sheetOf(c.image);
    EXPECT_EQ(1, countLines(sheet.transcript, c.line)) << sheet.transcript;
    EXPECT_EQ(expectedSheet(c.area), sheet.png.pixels);
  }
}

TEST(TileSheet, TheNameFollowsThePartFiles) {
  const Bytes image = ImageBuilder().build();
  // The sheet's name is the image's in capitals with what follows the last dot replaced, so the
  // inner dot of my.game.nes stays.
  for (const auto& [typed, file, sheet] : {std::tuple{"game", "game.nes", "GAME.PNG"},
                                           std::tuple{"my.game.nes", "my.game.nes", "MY.GAME.PNG"},
                                           std::tuple{"noext.", "noext.", "NOEXT.PNG"}}) {
    TempDir dir;
    dir.write(file, image);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-v:p", typed})) << typed;
    EXPECT_TRUE(dir.exists(sheet)) << typed << "\n" << run.transcript();
  }
}

TEST(TileSheet, AnImageWithoutDataWritesNothing) {
  TempDir dir;
  dir.write("GAME.NES", ImageBuilder().pages(0, 0).build());
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-v:p", "game"}));
  EXPECT_EQ(1, countLines(run.transcript(), "GAME.NES has no PRG or CHR data to draw."));
  // No empty GAME.PNG may be left behind either.
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

TEST(TileSheet, AnExistingSheetIsReplacedOnlyOnYes) {
  const Bytes image = ImageBuilder().chr(knownTiles(0, kChr / 16)).build();
  const Bytes old = pattern(100, 1);
  // With -v:pq the question is answered n although a y is waiting, so the switch outranks the
  // keyboard.
  for (const auto& [switchText, keys, replaced] :
       {std::tuple{"-v:p", "y", true}, std::tuple{"-v:p", "n", false}, std::tuple{"-v:pq", "y", false}}) {
    SCOPED_TRACE(std::string(switchText) + " " + keys);
    TempDir dir;
    dir.write("GAME.NES", image);
    dir.write("GAME.PNG", old);
    QuarvoRun run(dir.path());
    run.keys().type(keys);
    EXPECT_EQ(0, run.run({switchText, "game"}));
    EXPECT_TRUE(contains(run.transcript(), "GAME.PNG already exists! Overwrite? (y/n) " + std::string(replaced ? "y" : "n")))
        << run.transcript();
    EXPECT_EQ(replaced, dir.read("GAME.PNG") != old);
    EXPECT_EQ(replaced ? 1 : 0, countLines(run.transcript(), "GAME.PNG written: the 512 tiles of the CHR data."));
    if (replaced) {
      EXPECT_EQ(expectedSheet(knownTiles(0, kChr / 16)), decodePng(dir.read("GAME.PNG")).pixels);
    }
  }
}

TEST(TileSheet, AFailureAtEveryStepLeavesTheOldSheetOrTheNewOne) {
  const Bytes image = ImageBuilder().pages(1, 4).build();
  const Bytes old = pattern(100, 1);
  // The y is needed to get past the overwrite question; without it no run would reach the writing.
  const Scenario scenario{
      .setUp =
          [&](const TempDir& dir) {
            dir.write("GAME.NES", image);
            dir.write("GAME.PNG", old);
          },
      .arguments = {"-v:p", "game"},
      .keys = "y",
  };
  // A run with no failure asked for supplies the bytes of the new sheet, against which each failed
  // run is compared.
  TempDir clean;
  scenario.setUp(clean);
  ASSERT_EQ(0, runWithFailure(scenario, clean, 0, 0).status);
  const Bytes fresh = clean.read("GAME.PNG");
  forEveryFailure(scenario, [&](const TempDir& dir, const FailedRun& failed) {
    SCOPED_TRACE(failed.description);
    const std::string version = versionOf(dir, "GAME.PNG", {{"old", old}, {"new", fresh}});
    EXPECT_TRUE(version == "old" || version == "new") << version;
    EXPECT_EQ("unchanged", versionOf(dir, "GAME.NES", {{"unchanged", image}}));
    // An old sheet means the writing did not go through, so the run must end in an error. With the
    // new sheet in place either ending is accepted.
    if (version == "old") {
      EXPECT_TRUE(endedInError(failed)) << failed.transcript;
    }
    // No other file, such as a half-written one, may remain after a failure.
    EXPECT_EQ(std::vector<std::string>{}, namesBesides(dir, {"GAME.NES", "GAME.PNG"}));
  });
}

}  // namespace
}  // namespace quarvo::testing

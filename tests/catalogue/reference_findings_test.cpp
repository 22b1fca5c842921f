// Whole-program cases a new user met with fixture databases in each real
// format: each shows what the program says and writes for one such image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedb/database_fixture.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

Bytes headerOf(const std::string& hex) {
  Bytes bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 3) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

std::string runIn(const TempDir& dir, const std::string& database, const std::vector<std::string>& arguments,
                  const std::string& keys = "") {
  QuarvoRun run(dir.path());
  run.useDatabase((dir / database).string());
  run.keys().type(keys);
  run.run(arguments);
  return run.transcript();
}

// A field that both sides show alike is no difference: an extended console
// type's byte 13 is no Vs. PPU, on either header.
TEST(ReferenceFindings, NoDifferenceThatShowsTheSameOnBothSides) {
  Nes20dbGame game;
  game.prg = patternBytes(16384, 31);
  game.chr = patternBytes(8192, 32);
  game.pcb = "mapper=\"4\" submapper=\"0\" mirroring=\"V\" battery=\"0\"";
  game.children = "<console type=\"12\" region=\"0\"/>";
  TempDir dir;
  dir.writeText("nes20db.xml", nes20db(nes20dbGame(game)));
  dir.write("GAME.NES", concat({headerOf("4E 45 53 1A 01 01 41 00 00 00 00 00 00 00 00 00"), game.rom()}));
  for (const char* command : {"-i", "-c:q"}) {
    SCOPED_TRACE(command);
    const std::string transcript = runIn(dir, "nes20db.xml", {command, "game"});
    EXPECT_EQ(1, countLines(transcript, "Hardware Type: Normal NES -> Famicom Network System")) << transcript;
    EXPECT_FALSE(contains(transcript, ": - -> -")) << transcript;
  }
}

const char* const kTitle = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

// -i of a NES 2.0 image that three databases know and whose header is wrong
// in eighteen fields: more lines than one screen holds below the title. Each
// screen keeps the title on its first row; every line is shown once.
TEST(ReferenceFindings, InfoPagesALongListOfDifferences) {
  Nes20dbGame game;
  game.comment = "Licensed USA\\Vs. Victor (USA).nes";
  game.prg = patternBytes(32768, 41);
  game.chr = patternBytes(8192, 42);
  game.pcb = "mapper=\"99\" submapper=\"0\" mirroring=\"4\" battery=\"0\"";
  game.children = "<console type=\"1\" region=\"0\"/><vs hardware=\"0\" ppu=\"4\"/><expansion type=\"0\"/>";
  TempDir dir;
  const ByteVector prgChr = concat({game.prg, game.chr});
  dir.writeText("a-nes20db.xml", nes20db(nes20dbGame(game)));
  dir.writeText("b-nes.dat", clrmameproDat({{"Vs. Victor (USA)", "Vs. Victor (USA).unh", prgChr, "verified", ""}}));
  dir.writeText("c-NstDatabase.xml",
                database(testing::game(imageKey(prgChr), "<board mapper=\"99\"><prg size=\"32k\"/><chr size=\"8k\"/></board>",
                                       "VS-Unisystem")));
  // 1 PRG and 3 CHR pages (the same 40 KiB), PlayChoice-10, mapper 1.2,
  // PAL, a misc ROM, expansion 2, every RAM 8 KiB.
  dir.write("GAME.NES", concat({headerOf("4E 45 53 1A 01 03 13 0A 20 00 77 77 01 00 01 02"), game.rom()}));
  QuarvoRun run(dir.path());
  run.useDatabase((dir / "a-nes20db.xml").string() + ":" + (dir / "b-nes.dat").string() + ":" +
                  (dir / "c-NstDatabase.xml").string());
  EXPECT_EQ(0, run.run({"-i", "game"}));
  ASSERT_FALSE(run.keyWaitScreens().empty());
  for (const ScreenModel& screen : run.keyWaitScreens()) EXPECT_EQ(kTitle, screen.rowUtf8(0)) << run.transcript();
  EXPECT_EQ(kTitle, run.row(1)) << run.transcript();
  for (const std::string line : {"Game             : Vs. Victor (USA)", "PRG ROM: 16kB -> 32kB", "CHR ROM: 24kB -> 8kB",
                                 "Misc ROMs: 1 -> 0", "CHR-NVRAM: 8kB -> none", "Vs. hardware: - -> Unisystem"}) {
    EXPECT_EQ(1, countLines(run.transcript(), line)) << line << "\n" << run.transcript();
  }
}

}  // namespace
}  // namespace quarvo::testing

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

}  // namespace
}  // namespace quarvo::testing

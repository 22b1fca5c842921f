// The commands with today's references: the NES 2.0 header database and
// No-Intro's DATs, on fixture databases whose sums are made here from the
// test images (zlib and OpenSSL directly). Headers are written out byte by
// byte as the NES 2.0 format defines them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedb/database_fixture.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// The 16 header bytes from text: "4E 45 53 1A 02 01 01 08 00 ...".
Bytes headerOf(const std::string& hex) {
  Bytes bytes;
  // Steps by three: two digits and one separator. Sixteen bytes take 47 characters, so the last
  // pair starts at 45 and passes as 46 < 47. A lone last digit is ignored, and a pair that doesn't
  // start with a hex digit makes stoul throw.
  for (std::size_t at = 0; at + 1 < hex.size(); at += 3) bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
  return bytes;
}

// A game of 32 KiB PRG and 8 KiB CHR on mapper 0, vertical, as nes20db has it.
Nes20dbGame quest(unsigned seed = 1) {
  Nes20dbGame game;
  game.comment = "Licensed USA\\Quest (USA).nes";
  game.prg = patternBytes(32768, seed);
  // The CHR takes the next seed, so callers that want unrelated games keep their seeds apart, as
  // 1, 7, 20, 30 and 40 are below. The comment above stays the same for every seed; the data alone
  // tells two quests apart.
  game.chr = patternBytes(8192, seed + 1);
  game.pcb = "mapper=\"0\" submapper=\"0\" mirroring=\"V\" battery=\"0\"";
  return game;
}

// The header nes20db's quest() gives, and an old-format one with its facts.
constexpr const char* kQuestHeader = "4E 45 53 1A 02 01 01 08 00 00 00 00 00 00 00 00";
// Differs from kQuestHeader in byte 7 alone: 00 in place of 08, whose bits 2 and 3 mark a header
// as NES 2.0.
constexpr const char* kQuestOldHeader = "4E 45 53 1A 02 01 01 00 00 00 00 00 00 00 00 00";

// The header is taken as given and not derived from the game, so a test can pair a game with a
// header that misstates it.
Bytes imageOf(const std::string& header, const Nes20dbGame& game, const Bytes& footer = {}) {
  return concat({headerOf(header), game.rom(), footer});
}

// Holds what a test checks after the program has ended; the transcript is an own string, so it
// outlives the QuarvoRun inside runWith.
struct Ran {
  int status;
  std::string transcript;
};

// Runs the program in `dir` with these database files of it, typing `keys`.
Ran runWith(const TempDir& dir, const std::vector<std::string>& databases, const std::vector<std::string>& arguments,
            const std::string& keys = "") {
  std::string paths;
  // Joins the full paths with ":" in the order given; an empty list gives an empty string.
  for (const std::string& name : databases) paths += (paths.empty() ? "" : ":") + (dir / name).string();
  QuarvoRun run(dir.path());
  run.useDatabase(paths);
  // The keys go in before the run because run() returns with the finished exit status; there is no
  // later moment to answer a question.
  run.keys().type(keys);
  const int status = run.run(arguments);
  return {status, run.transcript()};
}

// One image per state: a.nes and d.nes agree with a database, the others have an old header, a
// footer, unlisted data or filled header bytes. Two games of equal sizes share kQuestHeader, so
// the CRC32 and the name in the list show which one was found.
TEST(ReferenceList, StatesAndTheGamesName) {
  TempDir dir;
  const Nes20dbGame game = quest();
  Nes20dbGame homebrew = quest(7);
  homebrew.comment = "Homebrew\\Star (World).nes";
  dir.writeText("nes20db.xml", nes20db(nes20dbGame(game) + nes20dbGame(homebrew)));
  const Bytes verified = imageOf(kQuestHeader, homebrew);
  // This entry sums the whole file, header included, which is why d.nes lists as verified while
  // a.nes, known from nes20db, lists as ok.
  dir.writeText("nes.dat", clrmameproDat({{"Star (World)", "Star (World).nes", verified, "verified"}}));
  dir.write("a.nes", imageOf(kQuestHeader, game));
  dir.write("b.nes", imageOf(kQuestOldHeader, game));
  dir.write("c.nes", imageOf(kQuestHeader, game, bytesOf("FOOTER")));
  dir.write("d.nes", verified);
  // Its comment also reads "Quest (USA)", but neither database has the data of seed 20, so the
  // name column must show "-".
  dir.write("e.nes", imageOf(kQuestHeader, quest(20)));
  // Bytes 8 to 15 are filled where kQuestOldHeader has zeros; the list adds ",junk" to the
  // database state for this.
  dir.write("f.nes", imageOf("4E 45 53 1A 02 01 01 00 44 69 73 6B 44 75 64 65", game));

  const Ran ran = runWith(dir, {"nes20db.xml", "nes.dat"}, {"-l", "*.nes"});
  EXPECT_EQ(1, ran.status);
  const std::vector<std::string> lines = {
      "NES2    0.0        32k     8k V - - " + referenceCrc32Hex(game.rom().data(), game.rom().size()) +
          " ok \"Quest (USA)\" a.nes",
      "iNES    0          32k     8k V - - " + referenceCrc32Hex(game.rom().data(), game.rom().size()) +
          " database \"Quest (USA)\" b.nes",
      "NES2    0.0        32k     8k V - - " + referenceCrc32Hex(game.rom().data(), game.rom().size()) +
          " ok,footer:6 \"Quest (USA)\" c.nes",
      "NES2    0.0        32k     8k V - - " + referenceCrc32Hex(homebrew.rom().data(), homebrew.rom().size()) +
          " verified \"Star (World)\" d.nes",
      "NES2    0.0        32k     8k V - - " + referenceCrc32Hex(quest(20).rom().data(), quest(20).rom().size()) +
          " unknown - e.nes",
      "iNES    0          32k     8k V - - " + referenceCrc32Hex(game.rom().data(), game.rom().size()) +
          " database,junk \"Quest (USA)\" f.nes",
  };
  // Exactly one match is required, so a missing line fails as well as a repeated one.
  for (const std::string& line : lines) EXPECT_EQ(1, countLines(ran.transcript, line)) << line << "\n" << ran.transcript;

  // Every image as the databases say: exit status 0.
  for (const char* name : {"b.nes", "c.nes", "e.nes", "f.nes"}) {
    // Leaves a.nes, listed as ok, and d.nes, listed as verified; the status must then turn from 1
    // to 0.
    std::filesystem::remove(dir / name);
  }
  EXPECT_EQ(0, runWith(dir, {"nes20db.xml", "nes.dat"}, {"-l", "*.nes"}).status);
}

TEST(ReferenceList, NstDatabaseAloneKnowsANes2Image) {
  TempDir dir;
  const Nes20dbGame game = quest();
  // NstDatabase says horizontal; the NES 2.0 header says vertical. nes20db
  // is read but knows the game not.
  const ByteVector prgChr = concat({game.prg, game.chr});
  // The key is made from PRG and CHR without the header, so the entry matches the data whatever
  // the header says. The pad's v="1" is what conflicts with bit 0 of header byte 6.
  dir.writeText("NstDatabase.xml",
                database(testing::game(imageKey(prgChr), "<board mapper=\"0\"><prg size=\"32k\"/><chr size=\"8k\"/>"
                                                         "<pad h=\"0\" v=\"1\"/></board>")));
  dir.writeText("nes20db.xml", nes20db(nes20dbGame(quest(30))));
  dir.write("GAME.NES", imageOf(kQuestHeader, game));
  // The argument has neither the extension nor the capitals of the file, yet the list must name it
  // GAME.NES as it is on disk.
  const Ran ran = runWith(dir, {"NstDatabase.xml", "nes20db.xml"}, {"-l", "game"});
  EXPECT_TRUE(contains(ran.transcript, " nstdb-differs - GAME.NES")) << ran.transcript;
  EXPECT_EQ(1, ran.status);
}

// Three dumps of one game show how far a match reaches: the whole file, the data after the header,
// or PRG and CHR as a pair.
TEST(ReferenceInfo, VerifiedDataOnlyAndPrgChrPair) {
  TempDir dir;
  const Nes20dbGame game = quest();
  const Bytes good = imageOf(kQuestHeader, game);
  dir.writeText("nes20db.xml", nes20db(nes20dbGame(game)));
  dir.writeText("nes.dat", logiqxDat({{"Quest (USA)", "Quest (USA).nes", good, "verified", kQuestHeader}}));
  dir.write("GOOD.NES", good);
  dir.write("OLD.NES", imageOf(kQuestOldHeader, game));
  // 512 bytes of a trainer the game has not, and a header that says so.
  Nes20dbGame trained = game;
  trained.trainer = patternBytes(512, 9);
  // Byte 6 is 05: bit 0 for vertical mirroring plus bit 2 for the trainer. The 512 extra bytes
  // change the sum of the whole data, so the entry can match by its PRG and CHR sums but not by
  // that one.
  dir.write("TRAINED.NES", imageOf("4E 45 53 1A 02 01 05 08 00 00 00 00 00 00 00 00", trained));

  const Ran verified = runWith(dir, {"nes20db.xml", "nes.dat"}, {"-i", "good"});
  EXPECT_EQ(0, verified.status);
  for (const std::string line : {"Game             : Quest (USA)", "Database         : nes20db 2020-09-27, data only",
                                 "                   Logiqx DAT 20260101-000000, Verified"}) {
    EXPECT_EQ(1, countLines(verified.transcript, line)) << line << "\n" << verified.transcript;
  }
  EXPECT_FALSE(contains(verified.transcript, " -> ")) << "no differences";

  // OLD.NES differs from the DAT's file in header byte 7, so the same entry that was Verified for
  // GOOD.NES now matches by data only.
  const Ran old = runWith(dir, {"nes20db.xml", "nes.dat"}, {"-i", "old"});
  for (const std::string line : {"                   Logiqx DAT 20260101-000000, data only", "Format: iNES -> NES 2.0"}) {
    EXPECT_EQ(1, countLines(old.transcript, line)) << line << "\n" << old.transcript;
  }

  const Ran pair = runWith(dir, {"nes20db.xml"}, {"-i", "trained"});
  EXPECT_EQ(1, countLines(pair.transcript, "Database         : nes20db 2020-09-27, PRG and CHR")) << pair.transcript;
  EXPECT_FALSE(contains(pair.transcript, "Trainer: ")) << "the dump's trainer stays: " << pair.transcript;
  // The screen still fits: the title is on it at the end.
  EXPECT_TRUE(contains(pair.transcript, "Filename: TRAINED.NES"));
}

// The check: each difference from the header the databases give, and on
// "y" exactly their header's bytes, the data untouched.
TEST(ReferenceCheck, WritesTheHeaderTheDatabaseGives) {
  const struct {
    const char* what;
    // Attributes of the entry's board. With mapper 558, or 0x22E, the header holds E in byte 6, 2
    // in byte 7 and 2 in the low half of byte 8; submapper 2 fills the high half, so byte 8 goes
    // from 02 to 22.
    std::string pcb;
    // Further elements of the entry, such as RAM sizes and the console type. A prgnvram of 8192
    // becomes 7 in the high half of byte 10, since 64 << 7 is 8192.
    std::string children;
    ByteVector prg;
    ByteVector chr;
    const char* before;
    // The full header expected after "y". An 8 KiB PRG is no whole 16 KiB page, so its case uses
    // the exponent form: F in the low half of byte 9, and 34 in byte 4, which is exponent 13 and
    // multiplier 1, giving 8192.
    const char* after;
    // Lines the check must show once. Other differences may appear too: the Vs. System case lists
    // just the format, though its byte 13 also changes.
    std::vector<std::string> lines;
  } cases[] = {
      {"an old-format header becomes NES 2.0", "mapper=\"1\" mirroring=\"H\" battery=\"1\"", "<prgnvram size=\"8192\"/>",
       patternBytes(32768, 1), patternBytes(8192, 2), "4E 45 53 1A 02 01 00 00 00 00 00 00 00 00 00 00",
       "4E 45 53 1A 02 01 12 08 00 00 70 00 00 00 00 00",
       {"Format: iNES -> NES 2.0", "Battery RAM: No -> Yes", "Mapper: 0 -> 1", "PRG-NVRAM: - -> 8kB"}},
      {"Magic Floor's one-screen", "mapper=\"218\" mirroring=\"1\"", "<chrram size=\"2048\"/>", patternBytes(32768, 3), {},
       "4E 45 53 1A 02 00 A1 D8 00 00 00 05 00 00 00 00", "4E 45 53 1A 02 00 A8 D8 00 00 00 05 00 00 00 00",
       {"Mirroring: Vertical -> Horizontal", "4-Screen Layout: No -> Yes"}},
      {"a mapper above 255 with a submapper", "mapper=\"558\" submapper=\"2\" mirroring=\"H\"", "",
       patternBytes(16384, 4), patternBytes(8192, 5), "4E 45 53 1A 01 01 E0 28 02 00 00 00 00 00 00 00",
       "4E 45 53 1A 01 01 E0 28 22 00 00 00 00 00 00 00", {"Submapper: 0 -> 2"}},
      {"an 8 KiB PRG in exponent form", "mapper=\"0\" mirroring=\"V\"", "", patternBytes(8192, 6), patternBytes(8192, 7),
       "4E 45 53 1A 00 01 01 08 00 00 00 00 00 00 00 00", "4E 45 53 1A 34 01 01 08 00 0F 00 00 00 00 00 00",
       {"PRG ROM: 0kB -> 8kB"}},
      {"a Vs. System and its PPU", "mapper=\"99\" mirroring=\"4\"", "<console type=\"1\" region=\"0\"/><vs hardware=\"0\" ppu=\"3\"/>",
       patternBytes(32768, 8), patternBytes(16384, 9), "4E 45 53 1A 02 02 38 60 00 00 00 00 00 00 00 00",
       "4E 45 53 1A 02 02 38 69 00 00 00 00 00 03 00 00", {"Format: iNES -> NES 2.0"}},
      {"PAL timing and misc ROMs", "mapper=\"4\" mirroring=\"H\"", "<console type=\"0\" region=\"1\"/>",
       patternBytes(16384, 10), patternBytes(8192, 11), "4E 45 53 1A 01 01 40 08 00 00 00 00 00 00 00 00",
       "4E 45 53 1A 01 01 40 08 00 00 00 00 01 00 00 00", {"Timing: NTSC -> PAL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Nes20dbGame game;
    game.prg = c.prg;
    game.chr = c.chr;
    game.pcb = c.pcb;
    game.children = c.children;
    for (const char* answer : {"n", "y"}) {
      // A new directory per answer, so the "y" round starts from the unfixed image and no file of
      // the "n" round can affect it.
      TempDir dir;
      dir.writeText("nes20db.xml", nes20db(nes20dbGame(game)));
      const Bytes image = imageOf(c.before, game);
      dir.write("GAME.NES", image);
      const Ran ran = runWith(dir, {"nes20db.xml"}, {"-c:e", "game"}, answer);
      EXPECT_EQ(0, ran.status);
      for (const std::string& line : c.lines) EXPECT_EQ(1, countLines(ran.transcript, line)) << line << "\n" << ran.transcript;
      EXPECT_TRUE(contains(ran.transcript, "Fix the header from the database? (y/n) " + std::string(answer)));
      // The answer is compared as a std::string because == on two char pointers would compare
      // addresses. On "n" the file must stay byte for byte as it was.
      const Bytes expected = answer == std::string("y") ? imageOf(c.after, game) : image;
      EXPECT_TRUE(expected == dir.read("GAME.NES")) << answer;
      EXPECT_FALSE(dir.exists("GAME.BAK")) << "a header is written in place";
    }
  }
}

// The file has 16 + 40960 = 40976 bytes, while the header, with its trainer bit, calls for 512
// more.
TEST(ReferenceCheck, AHeaderThatStatesATrainerWrongly) {
  // The header says a trainer; the file has none: nes20db knows everything
  // after the header, so the game is found, and the bit is cleared.
  TempDir dir;
  const Nes20dbGame game = quest();
  dir.writeText("nes20db.xml", nes20db(nes20dbGame(game)));
  // Its NES 2.0 sizes do not fit the file: it is read as the old format,
  // whose junk is offered first; the fix follows either way.
  for (const char* keys : {"yy", "ny"}) {
    // Written anew in each round, since the round before has already corrected the header.
    dir.write("GAME.NES", imageOf("4E 45 53 1A 02 01 05 08 00 00 00 00 00 00 00 00", game));
    const Ran ran = runWith(dir, {"nes20db.xml"}, {"-c:e", "game"}, keys);
    EXPECT_EQ(1, countLines(ran.transcript, "512-Byte Trainer: Present -> No")) << ran.transcript;
    EXPECT_TRUE(contains(ran.transcript, "Fix the header from the database? (y/n) y")) << ran.transcript;
    EXPECT_TRUE(imageOf(kQuestHeader, game) == dir.read("GAME.NES")) << keys;
  }
}

TEST(ReferenceCheck, AHeaderedDatsHeaderAttribute) {
  // No nes20db: the headered DAT's entry gives the header; the image's data
  // is found by its CRC32 alone (the entry sums the file, header and all).
  TempDir dir;
  const Nes20dbGame game = quest();
  const char* headerText = "4E 45 53 1A 02 01 01 08 00 00 00 00 00 00 00 00";
  // The same text builds the file that is summed and fills the header attribute, so a dump
  // corrected from the attribute can match the entry's sum.
  dir.writeText("nes.xml", logiqxDat({{"Q", "Q.nes", imageOf(headerText, game), "verified", headerText}}));
  dir.write("G.NES", imageOf(kQuestOldHeader, game, bytesOf("FOOTER!")));
  const Ran list = runWith(dir, {"nes.xml"}, {"-l", "g"});
  EXPECT_TRUE(contains(list.transcript, " database,footer:7 \"Q\" G.NES")) << list.transcript;
  // Two questions are answered, one for the header and one for the 7 extra bytes. Both need a "y"
  // before the file equals the DAT's.
  const Ran ran = runWith(dir, {"nes.xml"}, {"-c:eb", "g"}, "yy");
  EXPECT_EQ(1, countLines(ran.transcript, "Format: iNES -> NES 2.0")) << ran.transcript;
  EXPECT_TRUE(contains(ran.transcript, "This file is 7 bytes longer than specified in the header,")) << ran.transcript;
  EXPECT_TRUE(imageOf(headerText, game) == dir.read("G.NES"));
  // A second listing reads the rewritten file from disk: what was "database,footer:7" has to be
  // verified now.
  EXPECT_TRUE(contains(runWith(dir, {"nes.xml"}, {"-l", "g"}).transcript, " verified \"Q\" G.NES"));
}

TEST(ReferenceCheck, AHeaderlessDumpIsGivenItsHeader) {
  const Nes20dbGame game = quest();
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    TempDir dir;
    dir.writeText("nes20db.xml", nes20db(nes20dbGame(game)));
    // The game's data alone, with no 16 bytes before it, so nothing but the database can supply a
    // header.
    dir.write("RAW.NES", game.rom());
    const Ran ran = runWith(dir, {"nes20db.xml"}, {"-c", "raw"}, answer);
    for (const std::string line : {"This file has no header, and a game database knows its data:",
                                   "Game             : Quest (USA)", "Database         : nes20db 2020-09-27, data only",
                                   "Header           : 4E 45 53 1A 02 01 01 08 00 00 00 00 00 00 00 00"}) {
      EXPECT_EQ(1, countLines(ran.transcript, line)) << line << "\n" << ran.transcript;
    }
    EXPECT_TRUE(contains(ran.transcript, "Add the header from the database? (y/n) " + std::string(answer)));
    if (answer == std::string("y")) {
      EXPECT_EQ(1, countLines(ran.transcript, "The header has been added!"));
      EXPECT_TRUE(imageOf(kQuestHeader, game) == dir.read("RAW.NES"));
      // Unlike the header fix, which leaves no GAME.BAK, adding a header has to keep the old
      // content under the .BAK name.
      EXPECT_TRUE(game.rom() == dir.read("RAW.BAK")) << "the old file stays as the backup";
    } else {
      // Declining leads to the same message as data no database knows, with the file unchanged and
      // no backup made.
      EXPECT_TRUE(contains(ran.transcript, "RAW.NES: No valid header found!")) << ran.transcript;
      EXPECT_TRUE(game.rom() == dir.read("RAW.NES"));
      EXPECT_FALSE(dir.exists("RAW.BAK"));
    }
  }
  // Data no database knows: as ever.
  TempDir dir;
  dir.writeText("nes20db.xml", nes20db(nes20dbGame(game)));
  dir.write("RAW.NES", quest(40).rom());
  // A "y" is waiting although no question is expected, so a wrongly offered header would be
  // accepted and show in the transcript.
  const Ran unknown = runWith(dir, {"nes20db.xml"}, {"-c", "raw"}, "y");
  EXPECT_FALSE(contains(unknown.transcript, "Add the header")) << unknown.transcript;
  EXPECT_TRUE(contains(unknown.transcript, "RAW.NES: No valid header found!")) << unknown.transcript;
}

}  // namespace
}  // namespace quarvo::testing

// The NES 2.0 header database: what each game's children say, found by its
// sums (made here with zlib and OpenSSL), and the games and files it cannot read.

#include "gamedb/nes20db.h"

#include <gtest/gtest.h>

#include <string>

#include "gamedb/database_fixture.h"
#include "gamedb/database_file.h"
#include "gamedb/database_values.h"

namespace quarvo {
namespace {

using namespace quarvo::testing;

// The name only labels the messages, which is why expected errors start with "nes20db.xml:"; no
// file is opened.
DatabaseLoad parse(const std::string& text) { return parseDatabase(text, "nes20db.xml"); }

// A game with every element present and mostly distinct, non-zero values, so that a fact read from
// the wrong attribute shows up as a wrong number.
Nes20dbGame fullGame() {
  Nes20dbGame game;
  // The text before the last backslash becomes the category and the rest the name, without its
  // ".nes" ending.
  game.comment = "Unlicensed\\Multicart\\Big 4-in-1 (Asia).nes";
  game.trainer = patternBytes(512, 3);
  game.prg = patternBytes(32768, 4);
  game.chr = patternBytes(8192, 5);
  game.misc = patternBytes(100, 6);
  // A count, separate from the 100 bytes of content above; the record keeps the two as miscRoms
  // and miscBytes.
  game.miscNumber = 2;
  game.pcb = "mapper=\"513\" submapper=\"3\" mirroring=\"V\" battery=\"1\"";
  // Raw XML for the elements that have no field of their own in the fixture.
  game.children =
      "\t\t<prgram size=\"8192\"/>\n\t\t<prgnvram size=\"2048\"/>\n\t\t<chrram size=\"4096\"/>\n"
      "\t\t<chrnvram size=\"128\"/>\n\t\t<console type=\"1\" region=\"2\"/>\n"
      "\t\t<vs hardware=\"3\" ppu=\"4\"/>\n\t\t<expansion type=\"42\"/>\n";
  return game;
}

TEST(Nes20db, ReadsEveryFactOfAGame) {
  const Nes20dbGame game = fullGame();
  const DatabaseLoad load = parse(nes20db(nes20dbGame(game)));
  // Asserted before tableOf, so that a failed parse ends the test with its message and nothing
  // goes on to use a table.
  ASSERT_TRUE(load.loaded()) << load.error;
  const GameTable& table = tableOf(load);
  EXPECT_EQ(table.kind(), DatabaseKind::kNes20db);
  EXPECT_EQ(table.edition(), "2020-09-27");
  ASSERT_EQ(table.size(), 1u);

  const GameRecord* record = table.find(Stretch::kRom, sumOf(Stretch::kRom, game.rom()));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->name, "Big 4-in-1 (Asia)");
  EXPECT_EQ(record->category, "Unlicensed\\Multicart");
  EXPECT_EQ(record->mapper, 513);
  EXPECT_EQ(record->submapper, 3);
  EXPECT_EQ(record->mirroring, Mirroring::kVertical);
  EXPECT_TRUE(record->battery);
  EXPECT_EQ(record->trainerBytes, 512u);
  EXPECT_EQ(record->prgBytes, 32768u);
  EXPECT_EQ(record->chrBytes, 8192u);
  EXPECT_EQ(record->miscRoms, 2);
  EXPECT_EQ(record->miscBytes, 100u);
  EXPECT_EQ(record->prgRamBytes, 8192u);
  EXPECT_EQ(record->prgNvramBytes, 2048u);
  EXPECT_EQ(record->chrRamBytes, 4096u);
  EXPECT_EQ(record->chrNvramBytes, 128u);
  EXPECT_EQ(record->consoleType, 1);
  // Derived from console type 1. The separate Vs. hardware number, 3, does not change it and is
  // kept in its own field.
  EXPECT_EQ(record->hardware, HardwareKind::kVsUnisystem);
  EXPECT_EQ(record->timing, 2);
  EXPECT_EQ(record->vsHardware, 3);
  EXPECT_EQ(record->vsPpu, 4);
  EXPECT_EQ(record->expansion, 42);
  // This database states facts, not ready header bytes, so the record carries no header of its
  // own.
  EXPECT_FALSE(record->header);

  // Found by PRG and CHR too, as a pair; the sizes are those of the parts.
  EXPECT_EQ(table.findPair(sumOf(Stretch::kPrg, game.prg), sumOf(Stretch::kChr, game.chr)), record);
  EXPECT_EQ(table.sizesOf(Stretch::kRom), std::vector<std::uint64_t>{game.rom().size()});
}

TEST(Nes20db, APartNotListedIsNone) {
  Nes20dbGame game;
  game.prg = patternBytes(16384, 1);  // no CHR ROM, no trainer, no RAM, no console
  const DatabaseLoad load = parse(nes20db(nes20dbGame(game)));
  ASSERT_TRUE(load.loaded()) << load.error;
  const GameRecord& record = tableOf(load).records().at(0);
  EXPECT_EQ(record.name, "Test Game (rev0)");
  EXPECT_EQ(record.category, "Licensed Japan");
  EXPECT_EQ(record.chrBytes, 0u);
  for (const auto& fact : {record.trainerBytes, record.prgRamBytes, record.prgNvramBytes, record.chrRamBytes,
                           record.chrNvramBytes}) {
    // An element that is not listed is read as a stated zero.
    EXPECT_EQ(fact, 0u);
  }
  for (const auto& fact : {record.submapper, record.consoleType, record.timing, record.vsPpu, record.vsHardware,
                           record.miscRoms, record.expansion}) {
    EXPECT_EQ(fact, 0);
  }
  EXPECT_EQ(record.hardware, HardwareKind::kNormal);
  EXPECT_EQ(record.mirroring, Mirroring::kHorizontal);
  // No CHR means no sum at all, not the sum of zero bytes; callers must expect a null pointer
  // here.
  EXPECT_EQ(record.sumOf(Stretch::kChr), nullptr);
  // A PRG-only pair: an image without CHR agrees, one with CHR does not.
  const GameTable& table = tableOf(load);
  // A sum with only its stretch filled in stands for an image that has no CHR.
  EXPECT_NE(table.findPair(sumOf(Stretch::kPrg, game.prg), StretchSum{.stretch = Stretch::kChr}), nullptr);
  EXPECT_EQ(table.findPair(sumOf(Stretch::kPrg, game.prg), sumOf(Stretch::kChr, patternBytes(8192, 1))), nullptr);
}

// The last case shows that letters are accepted in either case.
TEST(Nes20db, MirroringValues) {
  const struct {
    const char* value;
    Mirroring mirroring;
  } cases[] = {{"H", Mirroring::kHorizontal},
               {"V", Mirroring::kVertical},
               {"4", Mirroring::kFourScreen},
               {"1", Mirroring::kOneScreen},
               {"v", Mirroring::kVertical}};
  for (const auto& c : cases) {
    Nes20dbGame game;
    game.prg = patternBytes(16384, 1);
    // Mapper 218 is used throughout, yet the value is recorded literally: "4" stays four-screen
    // here, and giving it the mapper's own meaning is left to the code that makes the header.
    game.pcb = std::string("mapper=\"218\" mirroring=\"") + c.value + "\"";
    const DatabaseLoad load = parse(nes20db(nes20dbGame(game)));
    ASSERT_TRUE(load.loaded()) << load.error;
    // Checked first because a game that was left out would leave the table empty, and at(0) would
    // then throw instead of reporting the reason.
    ASSERT_EQ(load.skipped, 0u) << load.skippedNote;
    EXPECT_EQ(tableOf(load).records().at(0).mirroring, c.mirroring) << c.value;
  }
}

// One bad value costs only its own game. The limits are those of the header fields: 4096 is the
// first mapper beyond 12 bits, 16 the first console type beyond 4, and 64 the first expansion
// device beyond 6.
TEST(Nes20db, GameWithAValueThatCannotBeReadIsLeftOut) {
  const struct {
    std::string pcb;
    std::string children;
    std::string reason;
  } cases[] = {
      {"mapper=\"4096\"", "", "<pcb> mapper \"4096\" is not a number up to 4095"},
      {"submapper=\"0\"", "", "no mapper"},
      {"mapper=\"1\" mirroring=\"X\"", "", "<pcb> mirroring \"X\" is not H, V, 4 or 1"},
      {"mapper=\"1\"", "<prgram size=\"lots\"/>", "<prgram> size \"lots\" is not a number"},
      {"mapper=\"1\"", "<prgram/>", "<prgram> size missing"},
      {"mapper=\"1\"", "<console type=\"16\"/>", "<console> type \"16\" is not a number up to 15"},
      {"mapper=\"1\"", "<console type=\"0\" region=\"4\"/>", "<console> region \"4\" is not a number up to 3"},
      {"mapper=\"1\"", "<expansion type=\"64\"/>", "<expansion> type \"64\" is not a number up to 63"},
      {"mapper=\"1\"", "<chrrom size=\"8192\" crc32=\"XYZ\"/>", "<chrrom> crc32 \"XYZ\" is not a CRC32"},
      {"mapper=\"1\"", "<chrrom size=\"8192\" crc32=\"1\" sha1=\"12\"/>", "<chrrom> sha1 \"12\" is not a SHA-1"},
      {"mapper=\"1\"", "<prgrom size=\"32768\" crc32=\"1\"/>", "<prgrom> twice"},
  };
  for (const auto& c : cases) {
    Nes20dbGame good;
    good.prg = patternBytes(16384, 2);
    Nes20dbGame bad;
    // This gives the bad game a prgrom already, which is what makes the one added by the last case
    // a second one.
    bad.prg = patternBytes(16384, 3);
    bad.pcb = c.pcb;
    bad.children = c.children;
    const DatabaseLoad load = parse(nes20db(nes20dbGame(good) + nes20dbGame(bad)));
    ASSERT_TRUE(load.loaded()) << load.error;
    // The good game must survive, which shows that the reader carries on past the bad one.
    EXPECT_EQ(load.database->size(), 1u) << c.reason;
    EXPECT_EQ(load.skippedNote, "nes20db.xml: 1 entry left out (line 9: " + c.reason + ")");
  }
  // A game with nothing to be found by.
  const DatabaseLoad empty = parse(nes20db("<game><pcb mapper=\"0\"/></game>\n"));
  // The mapper alone is valid, but without any sum no image could ever be matched to the entry.
  EXPECT_EQ(empty.skippedNote, "nes20db.xml: 1 entry left out (line 3: no rom, prgrom or chrrom to be found by)");
}

// Broken XML is an error for the file as a whole, unlike an unreadable value, which is noted as
// one entry left out.
TEST(Nes20db, DamagedOrTruncatedFileIsUnusable) {
  Nes20dbGame game;
  game.prg = patternBytes(16384, 2);
  const std::string text = nes20db(nes20dbGame(game) + nes20dbGame(game));
  // Cut after the first game, and in the middle of a tag.
  EXPECT_EQ(parse(text.substr(0, text.rfind("\t<game>"))).error, "nes20db.xml: line 9: no element found");
  EXPECT_EQ(parse(text.substr(0, text.rfind("<rom ") + 3)).error, "nes20db.xml: line 12: unclosed token");
  std::string damaged = text;
  damaged.replace(damaged.find("<rom "), 5, "<rom <");
  EXPECT_EQ(parse(damaged).error, "nes20db.xml: line 6: not well-formed (invalid token)");
}

TEST(Nes20db, ContentNotTheNameChoosesTheReader) {
  Nes20dbGame game;
  game.prg = patternBytes(16384, 2);
  ScratchDirectory scratch;
  // Named like the other database, read as what it is.
  const std::string path = scratch.write("NstDatabase.xml", nes20db(nes20dbGame(game)));
  // Without a kind given, the reader is picked by the root element, so the misleading file name
  // has no effect.
  const DatabaseLoad load = loadDatabaseFile(path);
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_EQ(tableOf(load).kind(), DatabaseKind::kNes20db);
  // A reader of one kind alone takes no other.
  EXPECT_EQ(loadDatabaseFile(path, DatabaseKind::kNstDatabase).error,
            path + ": line 2: not a game database (the root element is <nes20db>)");
}

}  // namespace
}  // namespace quarvo

// No-Intro's DAT files in both forms, Logiqx XML and clrmamepro text: each
// test runs on the same roms written in each form.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gamedb/database_file.h"
#include "gamedb/database_fixture.h"

namespace quarvo {
namespace {

using namespace quarvo::testing;

// Writes small DAT files from fixtures, reads them with parseDatabase and looks the entries up by
// the size and checksums that sumOf computes from the same bytes. A DatForm ties a writer to the
// DatabaseKind its text must be recognised as, and the first three tests loop over both forms with
// the same expectations. The later tests put damaged or unusual text together by hand, because
// they check exact messages and line numbers. One of them drives the parser directly, with feed
// for each piece and then finish.
struct DatForm {
  const char* name;
  DatabaseKind kind;
  std::function<std::string(const std::vector<DatRomFixture>&, bool, const std::string&)> write;
};

// An entry added here runs through each test that loops over the forms, without further changes.
// An ASSERT that fails for one form ends the whole test, so the forms after it are then not tried.
const DatForm kForms[] = {
    {"Logiqx", DatabaseKind::kLogiqxDat,
     [](const auto& roms, bool skipper, const std::string& version) { return logiqxDat(roms, skipper, version); }},
    {"clrmamepro", DatabaseKind::kClrmameproDat,
     [](const auto& roms, bool skipper, const std::string& version) { return clrmameproDat(roms, skipper, version); }},
};

// Sixteen bytes as hex text. The table must hand them back as binary, so this and the
// DatabaseHeader expected below have to change together.
constexpr const char* kHeaderText = "4E 45 53 1A 02 01 01 08 00 00 00 00 00 00 00 00";

// The two entries differ in their name's ending: the .nes one is filed under Stretch::kFile, the
// .unh one under Stretch::kRom. The lengths fit that, as 40976 is 40960 plus a 16-byte header.
TEST(DatFiles, HeaderedAndHeaderlessEntriesOfAGame) {
  const ByteVector headered = patternBytes(40976, 1);
  const ByteVector headerless = patternBytes(40960, 2);
  const std::vector<DatRomFixture> roms = {
      {"10-Yard Fight (USA, Europe)", "10-Yard Fight (USA, Europe).nes", headered, "verified", kHeaderText},
      {"10-Yard Fight (USA, Europe)", "10-Yard Fight (USA, Europe).unh", headerless, ""},
  };
  for (const DatForm& form : kForms) {
    const DatabaseLoad load = parseDatabase(form.write(roms, false, "20260101-000000"), "nes.dat");
    // Has to stop the test on failure, since tableOf dereferences the loaded database.
    ASSERT_TRUE(load.loaded()) << form.name << ": " << load.error;
    const GameTable& table = tableOf(load);
    EXPECT_EQ(table.kind(), form.kind) << form.name;
    EXPECT_EQ(table.edition(), "20260101-000000") << form.name;
    ASSERT_EQ(table.size(), 2u) << form.name;

    // The header comes from the entry's text and not from the image: headered is a test pattern,
    // and a lookup passes only its size and checksums.
    const GameRecord* whole = table.find(Stretch::kFile, sumOf(Stretch::kFile, headered));
    ASSERT_NE(whole, nullptr) << form.name;
    EXPECT_EQ(whole->name, "10-Yard Fight (USA, Europe)");
    EXPECT_EQ(whole->dump, DumpStatus::kVerified);
    ASSERT_TRUE(whole->header) << form.name;
    EXPECT_EQ(*whole->header,
              (DatabaseHeader{0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01, 0x01, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}));

    const GameRecord* data = table.find(Stretch::kRom, sumOf(Stretch::kRom, headerless));
    ASSERT_NE(data, nullptr) << form.name;
    EXPECT_EQ(data->dump, DumpStatus::kOk);
    EXPECT_FALSE(data->header);
    // A stretch of other bytes, or the right bytes of another length, is no match.
    EXPECT_EQ(table.find(Stretch::kRom, sumOf(Stretch::kRom, headered)), nullptr);
    // CRC32 and SHA-1 stay right and only the size grows, from 40960 to 40961, so this shows that
    // the size takes part in the match.
    StretchSum longer = sumOf(Stretch::kRom, headerless);
    longer.bytes += 1;
    EXPECT_EQ(table.find(Stretch::kRom, longer), nullptr);
    // Sizes are kept apart by stretch: each list holds the length of its own entry and not that of
    // the other.
    EXPECT_EQ(table.sizesOf(Stretch::kFile), std::vector<std::uint64_t>{40976});
    EXPECT_EQ(table.sizesOf(Stretch::kRom), std::vector<std::uint64_t>{40960});
  }
}

// The name ends in .nes, which without the skipper would file the entry under Stretch::kFile. The
// header line at the top of the DAT overrides that for its entries, so the same sum must be found
// as kRom and not as kFile.
TEST(DatFiles, SkipperMakesEveryEntryHeaderless) {
  const ByteVector data = patternBytes(24576, 3);
  const std::vector<DatRomFixture> roms = {{"Game (Japan)", "Game (Japan).nes", data, ""}};
  for (const DatForm& form : kForms) {
    const DatabaseLoad load = parseDatabase(form.write(roms, true, "1"), "nes.dat");
    ASSERT_TRUE(load.loaded()) << form.name << ": " << load.error;
    EXPECT_NE(tableOf(load).find(Stretch::kRom, sumOf(Stretch::kRom, data)), nullptr) << form.name;
    EXPECT_EQ(tableOf(load).find(Stretch::kFile, sumOf(Stretch::kFile, data)), nullptr) << form.name;
  }
}

TEST(DatFiles, StatusesAndEntriesWithoutSha1) {
  // All three have 1000 bytes, so the size cannot tell them apart and the checksums must.
  const ByteVector good = patternBytes(1000, 4);
  const ByteVector bad = patternBytes(1000, 5);
  const ByteVector crcOnly = patternBytes(1000, 6);
  std::vector<DatRomFixture> roms = {
      {"A", "A.nes", good, ""},
      {"B", "B.nes", bad, "baddump"},
      {"C", "C.nes", patternBytes(10, 7), "nodump"},  // no data: passed over, not counted
      {"D", "D.nes", crcOnly, "", "", false},
  };
  for (const DatForm& form : kForms) {
    const DatabaseLoad load = parseDatabase(form.write(roms, false, "1"), "nes.dat");
    ASSERT_TRUE(load.loaded()) << form.name << ": " << load.error;
    const GameTable& table = tableOf(load);
    // Four roms are written and three remain. The nodump entry is missing from skipped as well,
    // which counts entries that could not be read.
    EXPECT_EQ(table.size(), 3u) << form.name;
    EXPECT_EQ(load.skipped, 0u) << form.name;
    EXPECT_EQ(table.find(Stretch::kFile, sumOf(Stretch::kFile, good))->dump, DumpStatus::kOk);
    EXPECT_EQ(table.find(Stretch::kFile, sumOf(Stretch::kFile, bad))->dump, DumpStatus::kBad);
    // An entry with a CRC32 alone agrees with the CRC32 and size, SHA-1 or none.
    StretchSum crc = sumOf(Stretch::kFile, crcOnly);
    EXPECT_NE(table.find(Stretch::kFile, crc), nullptr) << form.name;
    // The entry for D has no SHA-1, so the lookup above matched although it brought one; now it
    // must match without one too.
    crc.hasSha1 = false;
    EXPECT_NE(table.find(Stretch::kFile, crc), nullptr) << form.name;
    // An entry with a SHA-1 needs the image's.
    StretchSum noSha1 = sumOf(Stretch::kFile, good);
    // The opposite case: the entry for A does have a SHA-1, and agreement in size and CRC32 is not
    // enough when the lookup has none to compare.
    noSha1.hasSha1 = false;
    EXPECT_EQ(table.find(Stretch::kFile, noSha1), nullptr) << form.name;
  }
}

TEST(DatFiles, RomWithAValueThatCannotBeReadIsLeftOut) {
  // Each case gives the same faulty values in both notations, so that one reason fits both forms.
  const struct {
    const char* logiqx;
    const char* clrmamepro;
    const char* reason;
  } cases[] = {
      {"size=\"1\" crc=\"XYZ\"", "size 1 crc XYZ", "crc \"XYZ\" is not a CRC32"},
      {"crc=\"12345678\"", "crc 12345678", "no size"},
      {"size=\"1\"", "size 1", "no crc"},
      {"size=\"-1\" crc=\"1\"", "size -1 crc 1", "size \"-1\" is not a number"},
      {"size=\"1\" crc=\"1\" sha1=\"ab\"", "size 1 crc 1 sha1 ab", "sha1 \"ab\" is not a SHA-1"},
      {"size=\"1\" crc=\"1\" header=\"4E 45\"", "size 1 crc 1 header \"4E 45\"",
       "header \"4E 45\" is not 16 bytes in hex"},
  };
  for (const auto& c : cases) {
    const std::string logiqx = std::string("<datafile>\n<game name=\"G\">\n<rom name=\"G.nes\" ") + c.logiqx +
                               "/>\n<rom name=\"H.nes\" size=\"1\" crc=\"1\"/>\n</game>\n</datafile>\n";
    const std::string clrmamepro = std::string("clrmamepro ( name x )\ngame ( name G\nrom ( name G.nes ") +
                                   c.clrmamepro + " )\nrom ( name H.nes size 1 crc 1 )\n)\n";
    for (const std::string& text : {logiqx, clrmamepro}) {
      const DatabaseLoad load = parseDatabase(text, "nes.dat");
      ASSERT_TRUE(load.loaded()) << load.error;
      // H.nes is the one left, so a faulty rom does not take its neighbour in the same game with
      // it. Its crc of a single digit also shows that a CRC32 need not be written with eight.
      EXPECT_EQ(load.database->size(), 1u) << c.reason;
      EXPECT_EQ(load.skippedNote, std::string("nes.dat: 1 entry left out (line 3: ") + c.reason + ")");
    }
  }
}

TEST(DatFiles, DamagedOrTruncatedFileIsUnusable) {
  const std::vector<DatRomFixture> roms = {{"A", "A.nes", patternBytes(100, 1), ""},
                                           {"B", "B.nes", patternBytes(100, 2), ""}};
  const std::string logiqx = logiqxDat(roms);
  EXPECT_EQ(parseDatabase(logiqx.substr(0, logiqx.find("\t<game name=\"B\"")), "nes.dat").error,
            "nes.dat: line 14: no element found");
  const std::string text = clrmameproDat(roms);
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {text.substr(0, text.find("game (\n\tname \"B\"")) + "game (\n\tname \"B\"\n", "line 13: a \"(\" is not closed"},
      {text.substr(0, text.find("\"B\"") + 2), "line 14: a string is not closed"},
      {text + ")\n", "line 19: a \")\" without a \"(\""},
      {"clrmamepro ( name x )\n( name y )\n", "line 2: a \"(\" without a name before it"},
      {"Hello, world.\n", "line 1: not a game database (it begins with \"Hello,\")"},
      {"\xEF\xBB\xBF(\n", "line 1: not a game database (it begins with \"(\")"},
      {"clrmamepro ( name \"" + std::string(70000, 'x') + "\" )", "line 1: a token longer than 65536 bytes"},
      {"clrmamepro" + std::string(65, '(') , "line 1: a \"(\" without a name before it"},
  };
  for (const auto& c : cases) {
    // The text shown on failure is cut to 40 characters, as one case is more than 70000 long.
    EXPECT_EQ(parseDatabase(c.text, "nes.dat").error, std::string("nes.dat: ") + c.error) << c.text.substr(0, 40);
  }
  // Each of the 70 parentheses has a name before it, so the depth is the only thing wrong. The 65
  // bare ones in the table fail earlier, at the second, for want of a name.
  std::string deep = "clrmamepro ( name x )\n";
  for (int i = 0; i < 70; ++i) deep += "a ( ";
  EXPECT_EQ(parseDatabase(deep, "nes.dat").error, "nes.dat: line 2: blocks nested too deep");
}

TEST(DatFiles, AByteOrderMarkCutAcrossBlocks) {
  const std::string text = "\xEF\xBB\xBF" + clrmameproDat({{"A", "A.nes", patternBytes(100, 1), ""}});
  // The mark has three bytes: pieces of 1 and 2 split it, 3 ends exactly behind it, and 4 brings
  // the first byte of the text along.
  for (std::size_t piece = 1; piece <= 4; ++piece) {
    const auto parser = makeDatabaseParser("nes.dat");
    // The last piece is usually shorter, so std::min keeps the read inside the text. The parser
    // sees the end only through finish, which therefore comes after the last piece.
    for (std::size_t at = 0; at < text.size(); at += piece) parser->feed(text.data() + at, std::min(piece, text.size() - at));
    const DatabaseLoad load = parser->finish();
    ASSERT_TRUE(load.loaded()) << piece << ": " << load.error;
    EXPECT_EQ(load.database->size(), 1u);
  }
}

TEST(DatFiles, OtherBlocksAndNamesArePassedOver) {
  const ByteVector data = patternBytes(300, 9);
  // The unknown parts sit at several depths: a whole emulator block with a block inside it, a
  // serial in the game, and in the rom a nested block and a last word without a value. The rom's
  // size and crc must still be read around them.
  const std::string text = "clrmamepro (\n\tname \"x\"\n\tdate 2024-01-02\n\tforcemerging none\n)\n"
                           "emulator ( name \"e\" sample ( name s ) )\n"
                           "game (\n\tname \"Quoted \\\"Name\\\" \\\\ here\"\n\tserial \"NES-XY\"\n"
                           "\trom ( name \"Q.nes\" size 300 crc " + referenceCrc32Hex(data.data(), data.size()) +
                           " extra ( a b ) lonely )\n)\n";
  const DatabaseLoad load = parseDatabase(text, "nes.dat");
  ASSERT_TRUE(load.loaded()) << load.error;
  const GameTable& table = tableOf(load);
  // This text has no version, so the date serves as the edition.
  EXPECT_EQ(table.edition(), "2024-01-02");
  ASSERT_EQ(table.size(), 1u);
  // The record takes the game's name, not the rom's Q.nes, with the escapes undone: a backslash
  // before a quote gives the quote, and two backslashes give one.
  EXPECT_EQ(table.records()[0].name, "Quoted \"Name\" \\ here");
}

}  // namespace
}  // namespace quarvo

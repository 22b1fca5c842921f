/*
 * Feeds small XML texts to parseNstDatabase, and files to loadNstDatabase, then checks the records
 * that come back through a look-up by CRC32 and SHA-1. Nearly all the texts are put together by
 * game() and database() from the fixture, with keyA() and keyB() as the two images that can be
 * asked for. A test first settles whether the load succeeded, since find() answers a failed load
 * and an unknown image alike. The later tests cover entries left out, XML errors with their line
 * numbers, files on disk and a text larger than several read blocks.
 */
#include "gamedb/nst_database.h"

#include <gtest/gtest.h>

#include "base/block_size.h"

#include <string>

#include "gamedb/database_fixture.h"

namespace quarvo {
namespace {

using testing::ImageKey;
using testing::ScratchDirectory;
using testing::bytesOf;
using testing::database;
using testing::game;
using testing::imageKey;
using testing::lowerCase;
using testing::patternBytes;

// Built at the first call and kept for the whole run, so the checksums are worked out once and the
// returned reference stays valid. The pattern differs from keyB()'s in length and second argument,
// which gives the tests two images to tell apart.
const ImageKey& keyA() {
  static const ImageKey key = imageKey(patternBytes(24576, 1));
  return key;
}
const ImageKey& keyB() {
  static const ImageKey key = imageKey(patternBytes(8192, 2));
  return key;
}

// A board with a value for each field that the first test checks: 256k becomes 262144 bytes of
// PRG, 128k becomes 131072 bytes of CHR, h="1" v="0" becomes vertical mirroring, and the battery
// stands on the wram element. A change here has to be carried into those expectations.
const char* const kTlromBoard =
    "            <board type=\"NES-TLROM\" mapper=\"4\">\n"
    "                <prg size=\"256k\" />\n"
    "                <chr size=\"128k\" />\n"
    "                <wram size=\"8k\" battery=\"1\" />\n"
    "                <chip type=\"MMC3C\" />\n"
    "                <pad h=\"1\" v=\"0\" />\n"
    "            </board>\n";

// The second argument is only a label for messages: no file of that name is opened, and it comes
// back as the prefix of the error and skip texts compared below.
DatabaseLoad parse(const std::string& text) { return parseNstDatabase(text, "NstDatabase.xml"); }

// A failed load gives nullopt, the same as an image that is not in the database. Tests that expect
// no record therefore assert loaded() first, or they would pass on a text that did not parse. The
// record is returned by value, so the load may be a temporary, as in find(parse(text), key).
std::optional<GameRecord> find(const DatabaseLoad& load, const ImageKey& key) {
  if (!load.loaded()) return std::nullopt;
  return load.database->lookup(key.crc32, key.sha1);
}

TEST(NstDatabase, FindsAnEntryByItsCrcAndSha1) {
  const DatabaseLoad load = parse(database(game(keyA(), kTlromBoard) + game(keyB(), "<board mapper=\"0\"/>")));
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_TRUE(load.error.empty());
  EXPECT_EQ(load.skipped, 0u);
  EXPECT_EQ(load.database->size(), 2u);

  // The key is checked again in the record itself, so an entry stored under the right key with
  // another entry's checksums would show up.
  const auto record = find(load, keyA());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->crc32, keyA().crc32);
  EXPECT_EQ(record->sha1, keyA().sha1);
  EXPECT_EQ(record->system, "NES-NTSC");
  EXPECT_EQ(record->boardType, "NES-TLROM");
  EXPECT_EQ(record->mapper, 4);
  EXPECT_EQ(record->prgBytes, 262144u);
  EXPECT_EQ(record->chrBytes, 131072u);
  EXPECT_EQ(record->mirroring, Mirroring::kVertical);
  EXPECT_TRUE(record->battery);
  EXPECT_EQ(record->dump, DumpStatus::kOk);
  EXPECT_EQ(record->hardware, HardwareKind::kNormal);

  const auto other = find(load, keyB());
  ASSERT_TRUE(other);
  // The mapper is optional and an empty one does not equal 0, so this also proves that mapper="0"
  // was read as a value. The fields that the bare board element leaves out fall back to an empty
  // type, 0 bytes, no battery and unknown mirroring.
  EXPECT_EQ(other->mapper, 0);
  EXPECT_EQ(other->boardType, "");
  EXPECT_EQ(other->prgBytes, 0u);
  EXPECT_FALSE(other->battery);
  EXPECT_EQ(other->mirroring, Mirroring::kUnknown);
}

TEST(NstDatabase, UnknownImageIsNotFound) {
  const DatabaseLoad load = parse(database(game(keyA(), kTlromBoard)));
  ASSERT_TRUE(load.loaded());
  EXPECT_FALSE(find(load, keyB()));
}

// Both halves of the key must match. Asking for image A finds the CRC32 but not the SHA-1; asking
// for image B has the right SHA-1 under the wrong CRC32. Neither may return the entry.
TEST(NstDatabase, EqualCrc32WithAnotherSha1IsNoMatch) {
  // The entry has the image's CRC32 but the SHA-1 of other bytes.
  const DatabaseLoad load = parse(database(game(keyA().crcHex, keyB().sha1Hex, kTlromBoard)));
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_FALSE(find(load, keyA()));
  EXPECT_FALSE(load.database->lookup(keyB().crc32, keyB().sha1));
}

TEST(NstDatabase, OfEntriesSharingACrc32TheOneWithTheSha1Matches) {
  // The entry with the wrong SHA-1 stands first, so a look-up that stopped at the first equal
  // CRC32 would return mapper 1 or nothing instead of going on to mapper 2.
  const DatabaseLoad load = parse(database(game(keyA().crcHex, keyB().sha1Hex, "<board mapper=\"1\"/>") +
                                           game(keyA(), "<board mapper=\"2\"/>")));
  const auto record = find(load, keyA());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->mapper, 2);
}

// Three entries share one key and differ in mapper, which tells them apart: 1 is bad, 3 is
// unknown, 2 is good. The good one is tried in last, first and middle place, so neither "first
// wins" nor "last wins" can pass all three texts.
TEST(NstDatabase, GoodDumpWinsOverBadOneWhereverItStands) {
  const std::string bad = game(keyA(), "<board mapper=\"1\"/>", "Famicom", "bad");
  const std::string unknown = game(keyA(), "<board mapper=\"3\"/>", "NES-PAL", "unknown");
  const std::string ok = game(keyA(), "<board mapper=\"2\"/>", "NES-NTSC", "OK");
  for (const std::string& text : {database(bad + unknown + ok), database(ok + bad), database(bad + ok + unknown)}) {
    const auto record = find(parse(text), keyA());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mapper, 2);
    EXPECT_EQ(record->dump, DumpStatus::kOk);
  }
  // With no good dump among them, the first in the file.
  const auto first = find(parse(database(unknown + bad)), keyA());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->mapper, 3);
  EXPECT_EQ(first->dump, DumpStatus::kUnknown);
  const auto badOne = find(parse(database(bad)), keyA());
  ASSERT_TRUE(badOne);
  EXPECT_EQ(badOne->dump, DumpStatus::kBad);
}

// A size is a plain byte count or, with k or K, a multiple of 1024. PRG is 131072 + 16384 + 1024 =
// 148480 bytes, and CHR is 8192 + 8192 + 2 = 16386. The size without a suffix is what shows that
// the factor is not applied to every number.
TEST(NstDatabase, SizesOfSeveralPrgAndChrAddUp) {
  const DatabaseLoad load = parse(database(game(keyA(),
                                                "<board mapper=\"105\">"
                                                "<prg size=\"128k\"/><prg size=\"16384\"/><prg size=\"1K\"/>"
                                                "<chr size=\"8k\"/><chr size=\"8k\"/><chr size=\"2\"/>"
                                                "</board>")));
  const auto record = find(load, keyA());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->prgBytes, 131072u + 16384u + 1024u);
  EXPECT_EQ(record->chrBytes, 16384u + 2u);
}

// The mirroring is known only if exactly one of h and v is 1: h gives vertical, v gives
// horizontal. A missing attribute counts as 0, so h="1" alone is enough, while none set, both set
// or no pad at all leave it unknown.
TEST(NstDatabase, PadGivesTheMirroring) {
  struct Case {
    const char* pad;
    Mirroring mirroring;
  };
  const Case cases[] = {
      {"<pad h=\"1\" v=\"0\"/>", Mirroring::kVertical},
      {"<pad h=\"0\" v=\"1\"/>", Mirroring::kHorizontal},
      {"<pad h=\"1\"/>", Mirroring::kVertical},
      {"<pad v=\"1\"/>", Mirroring::kHorizontal},
      {"", Mirroring::kUnknown},
      {"<pad h=\"0\" v=\"0\"/>", Mirroring::kUnknown},
      {"<pad h=\"1\" v=\"1\"/>", Mirroring::kUnknown},
  };
  for (const Case& c : cases) {
    const auto record = find(parse(database(game(keyA(), std::string("<board mapper=\"0\">") + c.pad + "</board>"))),
                             keyA());
    // The pad text is added to the message because the loop runs many cases through the same line.
    ASSERT_TRUE(record) << c.pad;
    EXPECT_EQ(record->mirroring, c.mirroring) << c.pad;
  }
}

// One battery="1" on a wram, vram or chip element is enough, even beside a wram without one. The
// value counts and not the mere presence of the attribute, so battery="0" stays false.
TEST(NstDatabase, BatteryOnWramVramOrChip) {
  struct Case {
    const char* inner;
    bool battery;
  };
  const Case cases[] = {
      {"<wram size=\"8k\" battery=\"1\"/>", true},
      {"<vram size=\"8k\" battery=\"1\"/>", true},
      {"<chip type=\"MMC5\" battery=\"1\"/>", true},
      {"<wram size=\"8k\"/><chip type=\"X\" battery=\"1\"/>", true},
      {"<wram size=\"8k\"/>", false},
      {"<chip type=\"X\" battery=\"0\"/>", false},
      {"<prg size=\"8k\"/>", false},
  };
  for (const Case& c : cases) {
    const auto record = find(parse(database(game(keyA(), std::string("<board mapper=\"0\">") + c.inner + "</board>"))),
                             keyA());
    ASSERT_TRUE(record) << c.inner;
    EXPECT_EQ(record->battery, c.battery) << c.inner;
  }
}

// Checksums in lower case must still match the key, and "Ok" must still be the good status. The
// system text is stored unchanged, so code that compares it has to ignore case itself. A board
// without a mapper attribute gives an empty optional, not mapper 0.
TEST(NstDatabase, ValuesCompareWithoutRegardToCase) {
  const DatabaseLoad load =
      parse(database(game(lowerCase(keyA().crcHex), lowerCase(keyA().sha1Hex), "<board/>", "nes-ntsc", "Ok")));
  const auto record = find(load, keyA());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->dump, DumpStatus::kOk);
  EXPECT_EQ(record->system, "nes-ntsc");  // kept as written
  EXPECT_FALSE(record->mapper);
}

// The last argument of game() makes these arcade elements instead of cartridges. They go into the
// same database and are found by the same look-up; the system text decides which hardware kind
// they get.
TEST(NstDatabase, ArcadeEntriesAreVsOrPlayChoice) {
  const DatabaseLoad load =
      parse(database(game(keyA(), "<board mapper=\"99\"><prg size=\"32k\"/><vram size=\"4k\"/></board>",
                          "VS-Unisystem", "unknown", "arcade") +
                     game(keyB(), "<board mapper=\"1\"/>", "Playchoice-10", "ok", "arcade")));
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_EQ(load.database->size(), 2u);
  const auto vs = find(load, keyA());
  ASSERT_TRUE(vs);
  EXPECT_EQ(vs->hardware, HardwareKind::kVsUnisystem);
  EXPECT_EQ(vs->system, "VS-Unisystem");
  EXPECT_EQ(vs->mapper, 99);
  EXPECT_EQ(vs->prgBytes, 32768u);
  const auto pc10 = find(load, keyB());
  ASSERT_TRUE(pc10);
  EXPECT_EQ(pc10->hardware, HardwareKind::kPlayChoice10);
}

// One game may hold several cartridges, and elements the reader has no use for, such as
// peripherals and pin, must not disturb it. The two cartridges have the same checksums yet both
// count in size(); between equal dumps the earlier wins, recognised here by its system and its 16k
// of PRG.
TEST(NstDatabase, EntriesOfOneGameAndOtherElementsAndComments) {
  const std::string text = database(
      "  <game>\n"
      "    <peripherals><device type=\"zapper\"/></peripherals>\n"
      "    <cartridge system=\"Famicom\" dump=\"ok\" crc=\"" + keyA().crcHex + "\" sha1=\"" + keyA().sha1Hex + "\">\n"
      "      <board type=\"HVC-NROM\" mapper=\"0\"><prg size=\"16k\"/><pin number=\"1\" function=\"x\"/></board>\n"
      "    </cartridge>\n"
      "    <cartridge system=\"NES-NTSC\" dump=\"ok\" crc=\"" + keyA().crcHex + "\" sha1=\"" + keyA().sha1Hex + "\">\n"
      "      <board type=\"NES-NROM\" mapper=\"0\"/>\n"
      "    </cartridge>\n"
      "  </game>\n"
      "  <!--game><cartridge system=\"NES-NTSC\" dump=\"ok\" crc=\"" + keyB().crcHex + "\" sha1=\"" + keyB().sha1Hex +
      "\"/></game-->\n");
  const DatabaseLoad load = parse(text);
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_EQ(load.database->size(), 2u);
  const auto record = find(load, keyA());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->system, "Famicom");  // both good: the first
  EXPECT_EQ(record->prgBytes, 16384u);
  EXPECT_FALSE(find(load, keyB()));  // commented out
}

// One unreadable value costs its own entry, not the whole load. The five broken ones are a CRC
// with a G in it, a SHA-1 of three digits, a mapper that is no number, a size that is no number
// and a chr without a size. Only the first entry remains.
TEST(NstDatabase, EntryWithAValueThatCannotBeReadIsLeftOut) {
  const std::string text = database(game(keyA(), "<board mapper=\"0\"/>") +
                                    game("12G45678", keyB().sha1Hex, "<board/>") +
                                    game(keyB().crcHex, "ABC", "<board/>") +
                                    game(keyB(), "<board mapper=\"x\"/>") +
                                    game(keyB(), "<board><prg size=\"lots\"/></board>") +
                                    game(keyB(), "<board><chr/></board>"));
  const DatabaseLoad load = parse(text);
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_EQ(load.database->size(), 1u);
  EXPECT_EQ(load.skipped, 5u);
  // The count covers all five entries, but the reason and line number are those of the first one
  // left out.
  EXPECT_EQ(load.skippedNote, "NstDatabase.xml: 5 entries left out (line 8: crc \"12G45678\" is not a CRC32)");
  EXPECT_TRUE(find(load, keyA()));
  // The last three broken entries carry image B's valid checksums, so this shows that an entry is
  // dropped whole and not stored with the bad field blank.
  EXPECT_FALSE(find(load, keyB()));
}

// Unlike a bad value, broken XML fails the load altogether. The stray end tag is on the third
// line, after the XML declaration and the database tag, and the message has to say so.
TEST(NstDatabase, XmlErrorNamesTheFileAndLine) {
  const DatabaseLoad load = parse("<?xml version=\"1.0\"?>\n<database>\n  <game></cartridge>\n</database>\n");
  EXPECT_FALSE(load.loaded());
  EXPECT_EQ(load.error, "NstDatabase.xml: line 3: mismatched tag");
}

TEST(NstDatabase, EmptyOrForeignFileIsNoDatabase) {
  EXPECT_EQ(parse("").error, "NstDatabase.xml: line 1: no element found");
  EXPECT_EQ(parse("\n<games>\n<cartridge/></games>").error,
            "NstDatabase.xml: line 2: not a game database (the root element is <games>)");
  EXPECT_EQ(parse("<database/>").error, "");
  EXPECT_EQ(parse("<database/>").database->size(), 0u);
}

TEST(NstDatabase, ReadsAFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.write("NstDatabase.xml", database(game(keyA(), kTlromBoard)));
  const DatabaseLoad load = loadNstDatabase(path);
  ASSERT_TRUE(load.loaded()) << load.error;
  const auto record = find(load, keyA());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->boardType, "NES-TLROM");
}

// Errors from the system are prefixed with the path as it was passed in, followed by the system's
// own wording. A directory is a separate case because it can exist and still not be read as a
// file.
TEST(NstDatabase, FileThatCannotBeReadGivesTheReason) {
  ScratchDirectory scratch;
  const std::string missing = (scratch.path() / "absent.xml").string();
  EXPECT_EQ(loadNstDatabase(missing).error, missing + ": No such file or directory");
  EXPECT_FALSE(loadNstDatabase(missing).loaded());

  EXPECT_EQ(loadNstDatabase(scratch.path().string()).error, scratch.path().string() + ": Is a directory");

  const std::string broken = scratch.write("broken.xml", "<database>\n<game>\n<cartridge crc=\"1\" sha1=\"2\">\n");
  EXPECT_EQ(loadNstDatabase(broken).error, broken + ": line 4: no element found");
}

// A database of many entries, so the text crosses several 64 KiB blocks.
TEST(NstDatabase, LargeDatabaseAcrossBlocks) {
  std::string inner;
  std::vector<ImageKey> keys;
  // Mapper and PRG size are both derived from i, so a record mixed up with a neighbour, or a value
  // cut at a block edge, gives a wrong number. For i = 0 the size is 16k, for i = 599 it is 9600k,
  // or 9830400 bytes.
  for (unsigned i = 0; i < 600; ++i) {
    keys.push_back(imageKey(bytesOf("image " + std::to_string(i))));
    inner += game(keys.back(), "<board type=\"NES-SNROM\" mapper=\"" + std::to_string(i) + "\"><prg size=\"" +
                                   std::to_string(16 * (i + 1)) + "k\"/></board>");
  }
  const std::string text = database(inner);
  // Without this check a shorter entry format could shrink the text to a single block, and the
  // test would go on passing without crossing a block edge.
  ASSERT_GT(text.size(), 2 * kBlockSize);
  ScratchDirectory scratch;
  const std::string path = scratch.write("big.xml", text);
  // The same text is loaded from memory and from disk and must give the same records both ways.
  for (const DatabaseLoad& load : {parse(text), loadNstDatabase(path)}) {
    ASSERT_TRUE(load.loaded()) << load.error;
    ASSERT_EQ(load.database->size(), keys.size());
    for (unsigned i = 0; i < keys.size(); ++i) {
      const auto record = load.database->lookup(keys[i].crc32, keys[i].sha1);
      ASSERT_TRUE(record) << i;
      EXPECT_EQ(record->mapper, static_cast<int>(i));
      EXPECT_EQ(record->prgBytes, 16384u * (i + 1));
    }
  }
}

// The names are compared as exact text, so changing one breaks this test. hardwareKindOfSystem
// ignores case, puts VS-DualSystem with the VS kind, and falls back to normal for any other system
// tried here, an empty one included.
TEST(GameDatabaseNames, KindsAndStatusesHaveNames) {
  EXPECT_STREQ(mirroringName(Mirroring::kVertical), "vertical");
  EXPECT_STREQ(mirroringName(Mirroring::kHorizontal), "horizontal");
  EXPECT_STREQ(mirroringName(Mirroring::kUnknown), "unknown");
  EXPECT_STREQ(dumpStatusName(DumpStatus::kOk), "ok");
  EXPECT_STREQ(dumpStatusName(DumpStatus::kBad), "bad");
  EXPECT_STREQ(hardwareKindName(HardwareKind::kVsUnisystem), "VS");
  EXPECT_STREQ(hardwareKindName(HardwareKind::kPlayChoice10), "PlayChoice-10");
  EXPECT_STREQ(hardwareKindName(HardwareKind::kNormal), "normal");
  EXPECT_EQ(hardwareKindOfSystem("vs-unisystem"), HardwareKind::kVsUnisystem);
  EXPECT_EQ(hardwareKindOfSystem("VS-DualSystem"), HardwareKind::kVsUnisystem);
  EXPECT_EQ(hardwareKindOfSystem("PLAYCHOICE-10"), HardwareKind::kPlayChoice10);
  EXPECT_EQ(hardwareKindOfSystem("NES-PAL-B"), HardwareKind::kNormal);
  EXPECT_EQ(hardwareKindOfSystem(""), HardwareKind::kNormal);
}

}  // namespace
}  // namespace quarvo

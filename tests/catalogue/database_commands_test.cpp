// The commands that know the ROM: -i, -l, and the check's database question,
// on small fixture databases in NstDatabase's format whose entries are
// computed here from the test images (with zlib and OpenSSL directly).

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
  std::string out;
  // Two digits and the terminating NUL that snprintf writes.
  char digits[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    out += digits;
  }
  return out;
}

std::string asciiLower(std::string text) {
  // Only A to Z change, whatever the locale: 'A' is 65 and becomes 97, 'a'.
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return text;
}

// CRC32 and SHA-1 of `count` bytes of the image from `from` on.
struct Sums {
  std::string crc;
  std::string sha1;
};
Sums sumsOf(const Bytes& image, std::size_t from, std::size_t count) {
  const Bytes data = slice(image, from, count);
  const auto crc = static_cast<std::uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));
  // Eight digits and the NUL. %08X keeps leading zeros, so that the text has the same width for
  // every sum.
  char crcText[9];
  std::snprintf(crcText, sizeof crcText, "%08X", crc);
  unsigned char digest[SHA_DIGEST_LENGTH];
  ::SHA1(data.data(), data.size(), digest);
  return {crcText, hex(digest, sizeof digest)};
}

// One game of the fixture database. The defaults agree with plainGame() in the sizes (32k and 8k)
// but not in mapper, mirroring and battery, so an entry given only its sums yields three
// differences; a test that wants fewer overrides the others. Designated initializers must follow
// the order of these fields.
struct Entry {
  Sums sums;
  std::string dump = "ok";
  int mapper = 4;
  std::string prg = "32k";
  std::string chr = "8k";
  // An entry with h="0" v="1" is horizontal. An empty string leaves the element out: the database
  // then states no mirroring, and the tests expect no mirroring difference.
  std::string pad = "<pad h=\"1\" v=\"0\"/>";  // vertical
  bool battery = true;
  std::string element = "cartridge";
  std::string system = "NES-NTSC";
};

// Writes one game element per entry, in the order given. The values go in unescaped, so they must
// not hold characters special to XML. Without a battery the wram element is left out altogether,
// which also means that the entry states no RAM.
std::string databaseXml(const std::vector<Entry>& entries) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database version=\"1.0\">\n";
  for (const Entry& e : entries) {
    xml += "<game><" + e.element + " system=\"" + e.system + "\" dump=\"" + e.dump + "\" crc=\"" + e.sums.crc +
           "\" sha1=\"" + e.sums.sha1 + "\">\n<board type=\"NES-TKROM\" mapper=\"" + std::to_string(e.mapper) +
           "\">\n<prg size=\"" + e.prg + "\"/>\n<chr size=\"" + e.chr + "\"/>\n" +
           (e.battery ? "<wram size=\"8k\" battery=\"1\"/>\n" : "") + e.pad + "\n</board>\n</" + e.element +
           "></game>\n";
  }
  return xml + "</database>\n";
}

// Two PRG pages, one CHR page; mapper 0, horizontal, no battery.
Bytes plainGame() { return makeImage({.prgPages = 2, .chrPages = 1}); }
// Everything after the 16 header bytes. This is the PRG+CHR data only for an image without trainer
// and footer; tests with either call sumsOf with their own range.
Sums prgChrOf(const Bytes& image) { return sumsOf(image, 16, image.size() - 16); }

struct Ran {
  int status;
  std::string transcript;
};

// Runs the program once in `dir` with this text as its database. The keys are queued before the
// run, since nobody can type during it. Every call starts a new run, but files the program changed
// stay changed when a test passes the same directory again.
Ran runWith(const TempDir& dir, const std::string& databaseText, const std::vector<std::string>& arguments,
            const std::string& keys = "") {
  dir.writeText("db.xml", databaseText);
  QuarvoRun run(dir.path());
  run.useDatabase((dir / "db.xml").string());
  run.keys().type(keys);
  const int status = run.run(arguments);
  return {status, run.transcript()};
}

TEST(InfoCommand, ShowsTheChecksumsAndWhatTheDatabaseKnows) {
  TempDir dir;
  // Three bytes of footer make the two pairs of sums differ: PRG+CHR stops after 40960 bytes, ROM
  // goes on to the end of the file. The entry carries the PRG+CHR sums, so the footer must not
  // keep the game from being found.
  const Bytes image = concat({plainGame(), Bytes{'F', 'T', 'R'}});
  dir.write("GAME.NES", image);
  const Sums prgChr = sumsOf(image, 16, 2 * 16384 + 8192);
  const Sums rom = sumsOf(image, 16, image.size() - 16);
  const Ran ran = runWith(dir, databaseXml({{.sums = prgChr}}), {"-i", "game"});
  EXPECT_EQ(0, ran.status);
  for (const std::string& line :
       {"PRG+CHR CRC32    : " + prgChr.crc, "PRG+CHR SHA-1    : " + prgChr.sha1, "ROM CRC32        : " + rom.crc,
        "ROM SHA-1        : " + rom.sha1,
        std::string("Database         : NES-NTSC, NES-TKROM"),
        std::string("                   mapper 4, PRG 32k, CHR 8k, vertical, battery"),
        std::string("Mapper: 0 -> 4"), std::string("Mirroring: Horizontal -> Vertical"),
        std::string("Battery RAM: No -> Yes")}) {
    EXPECT_EQ(1, countLines(ran.transcript, line)) << line << "\n" << ran.transcript;
  }
  EXPECT_TRUE(contains(ran.transcript, "16kB ROM pages   : 2 (32kB)")) << "the header as the check shows it";
  EXPECT_FALSE(contains(ran.transcript, "?")) << "it asks nothing";
  EXPECT_EQ(image, dir.read("GAME.NES")) << "it changes nothing";
}

TEST(InfoCommand, WhatCountsAsAMatch) {
  const Bytes image = plainGame();
  const Sums real = prgChrOf(image);
  Sums otherSha = real;
  // Changes one digit to another in either case, so that the CRC32 still agrees and the SHA-1
  // cannot.
  otherSha.sha1[0] = otherSha.sha1[0] == '0' ? '1' : '0';
  const struct {
    const char* what;
    // In the case of two dumps the bad one comes first, so taking the first entry that matches
    // would show mapper 2 instead of 3.
    std::vector<Entry> entries;
    std::string databaseLines;
  } cases[] = {
      {"both sums agree", {{.sums = real, .mapper = 1}}, "NES-NTSC, NES-TKROM\n                   mapper 1, PRG 32k, CHR 8k, vertical, battery"},
      {"the CRC32 alone is no match", {{.sums = otherSha}}, "not found"},
      {"a good dump wins over a bad one", {{.sums = real, .dump = "bad", .mapper = 2}, {.sums = real, .mapper = 3}},
       "NES-NTSC, NES-TKROM\n                   mapper 3, PRG 32k, CHR 8k, vertical, battery"},
      {"values compare without regard to case", {{.sums = {real.crc, asciiLower(real.sha1)}, .dump = "OK", .mapper = 7}},
       "NES-NTSC, NES-TKROM\n                   mapper 7, PRG 32k, CHR 8k, vertical, battery"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", image);
    const Ran ran = runWith(dir, databaseXml(c.entries), {"-i", "game"});
    // The line ends on both sides make this a test of whole lines: nothing may follow "not found"
    // or "battery".
    EXPECT_TRUE(contains(ran.transcript, "\nDatabase         : " + c.databaseLines + "\n")) << ran.transcript;
  }
}

TEST(InfoCommand, WithoutADatabaseOrWithOneThatCannotBeRead) {
  TempDir dir;
  dir.write("GAME.NES", plainGame());
  {
    // No useDatabase call here, unlike in runWith: this is the run without any database.
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-i", "game"}));
    EXPECT_EQ(1, countLines(run.transcript(), "Database         : no database"));
  }
  // The game element is not closed before the database element ends, so this is not well-formed
  // XML.
  const Ran broken = runWith(dir, "<database><game></database>", {"-i", "game"});
  EXPECT_EQ(0, broken.status) << "the run goes on without it";
  // The message has to come before the report on the file. Were "Filename:" missing, find would
  // return npos and substr the whole transcript.
  const std::string firstLines = broken.transcript.substr(0, broken.transcript.find("Filename:"));
  EXPECT_TRUE(contains(firstLines, (dir / "db.xml").string() + ": ")) << broken.transcript;
  EXPECT_EQ(1, countLines(broken.transcript, "Database         : no database"));
}

// Each field the database states, when the header says otherwise: its line,
// and the header bytes after "y".
TEST(CheckWithDatabase, EachDifferenceAndItsFix) {
  const Bytes image = plainGame();
  const Sums sums = prgChrOf(image);
  const struct {
    const char* what;
    Entry entry;
    std::string line;
    // The first eight header bytes after the fix. Mapper 74 is 0x4A: the low digit A goes to the
    // upper half of byte 6 (0xA0), the high digit 4 to that of byte 7 (0x40). Vertical mirroring
    // is bit 0 of byte 6, the battery bit 1, VS hardware bit 0 of byte 7, and the CHR pages are
    // byte 5.
    Bytes fixedHeader;
  } cases[] = {
      {"mapper", {.sums = sums, .mapper = 0x4A, .pad = "<pad h=\"0\" v=\"1\"/>", .battery = false}, "Mapper: 0 -> 74",
       {'N', 'E', 'S', 0x1A, 2, 1, 0xA0, 0x40}},
      {"mirroring", {.sums = sums, .mapper = 0, .battery = false}, "Mirroring: Horizontal -> Vertical",
       {'N', 'E', 'S', 0x1A, 2, 1, 0x01, 0x00}},
      {"battery", {.sums = sums, .mapper = 0, .pad = "", .battery = true}, "Battery RAM: No -> Yes",
       {'N', 'E', 'S', 0x1A, 2, 1, 0x02, 0x00}},
      {"VS hardware",
       {.sums = sums, .mapper = 0, .pad = "", .battery = false, .element = "arcade", .system = "VS-Unisystem"},
       "Hardware Type: Normal NES -> VS Unisystem", {'N', 'E', 'S', 0x1A, 2, 1, 0x00, 0x01}},
      {"CHR size", {.sums = sums, .mapper = 0, .chr = "0k", .pad = "", .battery = false}, "CHR ROM: 8kB -> 0kB",
       {'N', 'E', 'S', 0x1A, 2, 0, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* answer : {"y", "n"}) {
      // A new directory for each answer, because "y" changes the image.
      TempDir dir;
      dir.write("GAME.NES", image);
      const Ran ran = runWith(dir, databaseXml({c.entry}), {"-c:e", "game"}, answer);
      EXPECT_EQ(1, countLines(ran.transcript, c.line)) << ran.transcript;
      EXPECT_TRUE(contains(ran.transcript, "Fix the header from the database? (y/n) " + std::string(answer)));
      // Eight fixed bytes, eight zeros and the old data: a fix touches the header only. In the CHR
      // case the 8kB stay in the file although the header now says 0kB. The comparison goes
      // through std::string since two char pointers would compare as addresses.
      const Bytes expected = answer == std::string("y") ? concat({c.fixedHeader, zeros(8), slice(image, 16, image.size() - 16)})
                                                        : image;
      EXPECT_TRUE(expected == dir.read("GAME.NES")) << answer;
    }
  }
}

TEST(CheckWithDatabase, QAnswersNoAndAKnownGoodHeaderAsksNothing) {
  const Bytes image = plainGame();
  const Sums sums = prgChrOf(image);
  TempDir dir;
  dir.write("GAME.NES", image);
  // The entry differs in three fields, so there is a question, and q answers it: the typed "y"
  // must not reach it.
  const Ran q = runWith(dir, databaseXml({{.sums = sums}}), {"-c:eq", "game"}, "y");
  EXPECT_TRUE(contains(q.transcript, "Fix the header from the database? (y/n) n"));
  EXPECT_EQ(image, dir.read("GAME.NES"));
  const Ran agreeing =
      runWith(dir, databaseXml({{.sums = sums, .mapper = 0, .pad = "<pad h=\"0\" v=\"1\"/>", .battery = false}}),
              {"-c:e", "game"});
  EXPECT_FALSE(contains(agreeing.transcript, "database")) << agreeing.transcript;
}

// A header that says one PRG page where the file holds two: the database
// knows the game by everything after the header, the sizes are fixed first,
// and the second page is no footer.
TEST(CheckWithDatabase, AnUnderStatedHeaderIsFixedBeforeTheSizeTest) {
  const Bytes image = plainGame();
  Bytes understated = image;
  // Byte 4 counts PRG pages of 16kB, byte 5 CHR pages of 8kB. The header now accounts for 16384 of
  // the 40960 bytes that follow it.
  understated[4] = 1;
  understated[5] = 0;
  TempDir dir;
  dir.write("GAME.NES", understated);
  // Mapper 0, no pad and no battery leave the two sizes as the only differences.
  const std::string xml = databaseXml({{.sums = prgChrOf(image), .mapper = 0, .pad = "", .battery = false}});
  const Ran ran = runWith(dir, xml, {"-c:e", "game"}, "y");
  EXPECT_TRUE(contains(ran.transcript, "PRG ROM: 16kB -> 32kB\nCHR ROM: 0kB -> 8kB\n")) << ran.transcript;
  EXPECT_FALSE(contains(ran.transcript, "longer than specified")) << ran.transcript;
  // Fixing the two counts restores the first image byte for byte. With nothing left over there is
  // nothing to cut off, hence no backup either.
  EXPECT_EQ(image, dir.read("GAME.NES"));
  EXPECT_FALSE(dir.exists("GAME.BAK"));

  // The run above repaired the file, so the short counts are written again.
  dir.write("GAME.NES", understated);
  // The first n declines the fix. The sizes then still disagree, by 40960 - 16384 = 24576 bytes,
  // and the size test speaks up; the file stays as it is.
  const Ran declined = runWith(dir, xml, {"-c:e", "game"}, "nn");
  EXPECT_TRUE(contains(declined.transcript, "This file is 24576 bytes longer than specified in the header,"));
  EXPECT_EQ(understated, dir.read("GAME.NES"));
}

TEST(CheckWithDatabase, WithoutADatabaseTheCheckIsAsBefore) {
  TempDir dir;
  dir.write("GAME.NES", plainGame());
  QuarvoRun run(dir.path());
  run.run({"-c:e", "game"});
  EXPECT_FALSE(contains(run.transcript(), "database"));
}

TEST(ListCommand, OneLinePerImageAndTheExitStatus) {
  TempDir dir;
  const Bytes image = plainGame();
  dir.write("a ok.nes", image);
  dir.write("b footer.nes", concat({image, Bytes(5, 0xEE)}));
  // Mapper 0x41 is 65. Flags 0x0B set vertical mirroring, battery and four screens together, and
  // the row shows 4: four screens win over the mirroring bit. The 'J' in the reserved bytes is the
  // junk.
  Bytes junk = makeImage({.prgPages = 1, .chrPages = 0, .trainer = true, .mapper = 0x41, .byte6Flags = 0x0B,
                          .reserved = {'J', 0, 0, 0, 0, 0, 0, 0}});
  dir.write("c junk.nes", junk);
  const std::string xml = databaseXml({{.sums = prgChrOf(image), .mapper = 0, .pad = "", .battery = false}});
  const Ran all = runWith(dir, xml, {"-l", "*.nes"});
  // One image that is not ok is enough for status 1; here there are two.
  EXPECT_EQ(1, all.status);
  const std::string crc = prgChrOf(image).crc;
  // The PRG data starts after the header and the 512 bytes of trainer, at 16 + 512 = 528, and
  // there is no CHR.
  const std::string junkCrc = sumsOf(junk, 528, 16384).crc;
  // The first two rows have the same CRC32, since the five footer bytes are outside PRG+CHR. The
  // third image is not in the database, and its row does not say so.
  EXPECT_EQ("iNES    0          32k     8k H - - " + crc + " ok a ok.nes\n"
            "iNES    0          32k     8k H - - " + crc + " footer:5 b footer.nes\n"
            "iNES    65         16k     0k 4 B T " + junkCrc + " junk c junk.nes\n",
            all.transcript);
  const Ran ok = runWith(dir, xml, {"-l", "a*.nes"});
  EXPECT_EQ(0, ok.status);
  // With the default entry the same file differs in mapper, mirroring and battery, which turns the
  // state from ok to database and the status from 0 to 1.
  const Ran differs = runWith(dir, databaseXml({{.sums = prgChrOf(image)}}), {"-l", "a*.nes"});
  EXPECT_TRUE(contains(differs.transcript, " database a ok.nes\n")) << differs.transcript;
  EXPECT_EQ(1, differs.status);
}

TEST(ListCommand, AFileThatCannotBeReadGetsItsOneLine) {
  TempDir dir;
  dir.write("GAME.NES", plainGame());
  dir.writeText("BAD.NES", "not an image");
  QuarvoRun run(dir.path());
  // A file that fails does not stop the listing: GAME.NES still gets its row, and the failure
  // shows in the status.
  EXPECT_EQ(1, run.run({"-l", "*.nes"}));
  // Its line goes to standard error, apart from the rows.
  EXPECT_EQ("BAD.NES: No valid header found!\n", run.errors());
  EXPECT_FALSE(contains(run.output(), "BAD.NES")) << run.output();
  EXPECT_TRUE(contains(run.output(), " GAME.NES\n")) << run.output();
  EXPECT_FALSE(contains(run.transcript(), "Press")) << "no continue window";
  EXPECT_FALSE(contains(run.transcript(), "Quarvo v3.b")) << "no title";
}

}  // namespace
}  // namespace quarvo::testing

namespace quarvo::testing {
namespace {

// NstDatabase changes no NES 2.0 header: it cannot state what one states
// (submappers, RAM sizes, timing), so its differences, RAM sizes included,
// are shown as information, nothing is asked and every byte stays; the
// listing calls the image nstdb-differs.
TEST(CheckWithDatabase, NstDatabaseLeavesANes2HeaderAlone) {
  // The low half of byte 10 is the PRG-RAM size as a shift: 64 << 7 is 8192 bytes, the 8kB in the
  // expected lines. The entry has no wram element, which reads as none.
  const Bytes image = makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .submapper = 1, .byte10 = 0x07});
  // The value 2 in bits 2 and 3 of byte 7 marks NES 2.0. Without it the image would be taken for
  // the old format, and the test would be about something else.
  ASSERT_EQ(0x08, image[7] & 0x0C);
  const Sums sums = sumsOf(image, 16, 2 * 16384 + 8192);
  TempDir dir;
  dir.write("GAME.NES", image);
  const std::string database = databaseXml(
      {{.sums = sums, .mapper = 300, .pad = "", .battery = false, .element = "arcade", .system = "Playchoice-10"}});
  // The "y" is there to be ignored: were a question asked, it would be answered and the file would
  // change.
  const Ran ran = runWith(dir, database, {"-c:e", "game"}, "y");
  EXPECT_TRUE(contains(ran.transcript,
                       "Mapper: 4 -> 300\nHardware Type: Normal NES -> PlayChoice-10\nPRG-RAM: 8kB -> none\n"
                       "NstDatabase does not change a NES 2.0 header; these are for information only.\n"))
      << ran.transcript;
  EXPECT_FALSE(contains(ran.transcript, "(y/n)")) << ran.transcript;
  EXPECT_FALSE(contains(ran.transcript, "fixed")) << ran.transcript;
  EXPECT_TRUE(image == dir.read("GAME.NES"));
  const Ran listed = runWith(dir, database, {"-l", "game"});
  EXPECT_EQ(1, listed.status);
  EXPECT_TRUE(contains(listed.transcript, " " + sums.crc + " nstdb-differs GAME.NES\n")) << listed.transcript;
}

// On an old-format header a mapper above 255 is shown, but not written.
TEST(CheckWithDatabase, AMapperTheOldFormatCannotHoldIsNotWritten) {
  const Bytes image = plainGame();
  TempDir dir;
  dir.write("GAME.NES", image);
  // The battery differs too, and the old format can hold it, so there is a question and "y" has
  // something to write.
  const Ran ran = runWith(dir, databaseXml({{.sums = prgChrOf(image), .mapper = 300, .pad = "", .battery = true}}),
                          {"-c:e", "game"}, "y");
  EXPECT_TRUE(contains(ran.transcript, "Mapper: 0 -> 300\n"));
  EXPECT_TRUE(contains(ran.transcript, "Mapper 300 does not fit this header, so it was not written.\n"));
  // The whole byte is compared. 300 is 0x12C, and writing only what fits of it would put C in the
  // upper half and give 0xC2.
  EXPECT_EQ(0x02, dir.read("GAME.NES")[6]) << "the battery was written, the mapper not";
}

}  // namespace
}  // namespace quarvo::testing

namespace quarvo::testing {
namespace {

TEST(ListCommand, ANes2ImageShowsItsFormatAndSubmapper) {
  TempDir dir;
  // Mapper and submapper share a column, as 4.1; flag 0x02 is the battery, shown as B.
  const Bytes image = makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .submapper = 1, .byte6Flags = 0x02});
  dir.write("Game (USA).nes", image);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-l", "*.nes"}));
  // Equality with the whole transcript: one row and no title or message around it.
  EXPECT_EQ("NES2    4.1        32k     8k H B - " + prgChrOf(image).crc + " ok Game (USA).nes\n", run.transcript());
}

}  // namespace
}  // namespace quarvo::testing

namespace quarvo::testing {
namespace {

// When the header cannot hold anything the database says otherwise (a
// mapper above 255, PlayChoice-10 hardware on an old-format header), the
// check names each and asks nothing; it claims no fix, and the listing
// still says the header differs.
TEST(CheckWithDatabase, AFixThatCanWriteNothingAsksNothing) {
  const Bytes image = plainGame();
  const struct {
    const char* what;
    Entry entry;
    std::string difference;
    std::string notWritten;
  } cases[] = {
      {"a mapper above 255", {.sums = prgChrOf(image), .mapper = 300, .pad = "", .battery = false},
       "Mapper: 0 -> 300", "Mapper 300 does not fit this header, so it was not written."},
      {"PlayChoice-10",
       {.sums = prgChrOf(image), .mapper = 0, .pad = "", .battery = false, .element = "arcade",
        .system = "Playchoice-10"},
       "Hardware Type: Normal NES -> PlayChoice-10",
       "Hardware Type PlayChoice-10 does not fit this header, so it was not written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", image);
    const std::string database = databaseXml({c.entry});
    // A "y" is waiting here as well, so a question asked by mistake would show in the transcript
    // and might change the file.
    const Ran ran = runWith(dir, database, {"-c:e", "game"}, "y");
    // The refusal must follow the difference directly, with no question between them.
    EXPECT_TRUE(contains(ran.transcript, "\n" + c.difference + "\n" + c.notWritten + "\n")) << ran.transcript;
    EXPECT_FALSE(contains(ran.transcript, "(y/n)")) << ran.transcript;
    EXPECT_FALSE(contains(ran.transcript, "fixed")) << ran.transcript;
    EXPECT_EQ(image, dir.read("GAME.NES"));
    const Ran listed = runWith(dir, database, {"-l", "game"});
    EXPECT_EQ(1, listed.status);
    EXPECT_TRUE(contains(listed.transcript, " database GAME.NES\n")) << listed.transcript;
  }
}

const char* const kTitle = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

// -i of a NES 2.0 image with six differences: the header block and the
// checksums fill the first screen, the pause follows, and the database's
// lines come on a second screen under the title and the file's line. No
// screen scrolls; Esc or Q in the pause ends the file there.
TEST(InfoCommand, WhatDoesNotFitGoesOnASecondScreen) {
  // Byte 10 states 8kB of PRG-RAM in its low half and no PRG-NVRAM in its high half. The default
  // entry has 8k of wram with a battery, so the RAM moves from one kind to the other and gives two
  // of the six differences.
  const Bytes image = makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .byte10 = 0x07});
  const Sums sums = sumsOf(image, 16, 2 * 16384 + 8192);
  const std::string database = databaseXml({{.sums = sums, .mapper = 300, .system = "NES-PAL"}});
  const std::vector<std::string> databaseLines = {
      "Database         : NES-PAL, NES-TKROM",
      "                   mapper 300, PRG 32k, CHR 8k, vertical, battery",
      "Mapper: 4 -> 300",
      "Mirroring: Horizontal -> Vertical",
      "Battery RAM: No -> Yes",
      "Timing: NTSC -> PAL",
      "PRG-RAM: 8kB -> none",
      "PRG-NVRAM: none -> 8kB",
  };
  {
    TempDir dir;
    dir.write("GAME.NES", image);
    dir.writeText("db.xml", database);
    QuarvoRun run(dir.path());
    run.useDatabase((dir / "db.xml").string());
    // No key is typed: the pause runs out after its two seconds and the run goes on to the second
    // screen with status 0.
    EXPECT_EQ(0, run.run({"-i", "game"}));
    ASSERT_EQ(1u, run.keyWaitScreens().size()) << run.transcript();
    // The screen as it stood when the program waited for a key, since the second screen replaces
    // it. Its rows count from 0 while run.row counts from 1, so the title is rowUtf8(0) here and
    // row(1) below.
    const ScreenModel& first = run.keyWaitScreens().front();
    EXPECT_EQ(kTitle, first.rowUtf8(0));
    EXPECT_EQ("ROM SHA-1        : " + sumsOf(image, 16, image.size() - 16).sha1, first.rowUtf8(20));
    EXPECT_EQ("Press [ESC] or [Q] within 2 seconds to quit or any other key to see the rest.", first.rowUtf8(22));
    EXPECT_EQ(kTitle, run.row(1));
    // 16 header bytes and 40960 of data make 40976.
    EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", run.row(3));
    // Eight lines, in rows 5 to 12 of the second screen.
    for (std::size_t i = 0; i < databaseLines.size(); ++i) {
      EXPECT_EQ(databaseLines[i], run.row(5 + static_cast<int>(i)));
    }
    EXPECT_EQ(image, dir.read("GAME.NES"));
  }
  {
    TempDir dir;
    dir.write("GAME.NES", image);
    // With w the prompt names no time limit. The q ends the run in the pause, so the status is 1
    // and the database's lines do not appear.
    const Ran quit = runWith(dir, database, {"-i:w", "game"}, "q");
    EXPECT_EQ(1, quit.status);
    EXPECT_TRUE(contains(quit.transcript, "Press [ESC] or [Q] to quit or any other key to see the rest.\nProgram aborted.\n"))
        << quit.transcript;
    EXPECT_FALSE(contains(quit.transcript, "Database ")) << quit.transcript;
  }
}

}  // namespace
}  // namespace quarvo::testing

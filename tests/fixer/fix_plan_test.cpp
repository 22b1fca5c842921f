// What a fix makes of an image, from its first bytes, its length and an
// answer of the databases (made up here, as any kind of database may give
// one); and the fix's lines: written and read back.

#include <gtest/gtest.h>

#include "fixer/fix_log.h"
#include "fixer/header_fix.h"

namespace quarvo {
namespace {

// Runs planFix over a table of made-up images and database answers, then checks the text form of a
// fix in both directions. Each plan case passes the image's first bytes, its length, an
// ImageReference and a HeaderChoice, and compares the result, the headers and the byte ranges. The
// line tests put a FixRecord through fixedLine and fixLogLine and read the log line back with
// parseFixLogLine, so writer and reader are held to one format. This helper supplies headers to
// both: it sets the four magic bytes, copies values from byte 4 on and leaves the rest zero, so it
// takes at most twelve values.
HeaderBytes header(std::initializer_list<std::uint8_t> bytes4to15) {
  HeaderBytes h{'N', 'E', 'S', 0x1A};
  std::copy(bytes4to15.begin(), bytes4to15.end(), h.begin() + 4);
  return h;
}

// Comes to 40960 bytes, without the 16-byte header; a whole image is therefore 40976 bytes long.
constexpr std::uint64_t kGame = 2 * 16384 + 8192;  // 2 PRG pages, 1 CHR page

TEST(FixPlan, FromTheDatabasesAnswer) {
  const HeaderBytes old = header({2, 1, 0x00, 0x00});
  const HeaderBytes vertical = header({2, 1, 0x01, 0x00});
  // NES 2.0: mapper 4 submapper 1, battery, 8 KiB PRG-NVRAM, PAL; bytes 14-15 set.
  const HeaderBytes nes2 = header({2, 1, 0x42, 0x08, 0x10, 0x00, 0x70, 0x00, 0x01, 0x00, 0x01, 0x02});
  // Equal to nes2 except for bytes 14 and 15. With byte 14 at zero it counts no misc ROM, which is
  // why this header can be put into the old format while nes2 is refused.
  const HeaderBytes nes2Plain = header({2, 1, 0x42, 0x08, 0x10, 0x00, 0x70, 0x00, 0x01, 0x00, 0x00, 0x00});
  // What is left of nes2Plain in the old format: byte 7 loses the 0x08 that marks NES 2.0, and the
  // submapper, PRG-NVRAM and PAL bytes become zero. Mapper 4 and the battery survive because both
  // stand in byte 6 (0x42).
  const HeaderBytes nes2AsOld = header({2, 1, 0x42, 0x00});
  // Mapper 547 (0x223), PRG of 3 x 2^10 bytes in exponent form, PlayChoice-10.
  const HeaderBytes beyondOld = header({0x29, 1, 0x30, 0x2A, 0x02, 0x0F});
  const HeaderBytes bare{0x11, 0x22};  // a headerless dump's first bytes
  using R = FixPlan::Result;
  const struct {
    const char* what;
    HeaderBytes first;
    // Length of the whole file, counting a header and a footer where there is one. At 16 + 40960 +
    // 100 the plan has to cut 100 bytes; at 16 + 40960 - 1 it has to fail.
    std::uint64_t length;
    // The empty reference of the first case leads to kUnknown. With mayChangeNes2 false, nes2
    // stays as it is under kAsGiven, but kOldFormatOnly still rewrites it as nes2AsOld.
    ImageReference reference;
    HeaderChoice choice;
    R result;
    HeaderBytes written;
    std::uint64_t cut;
    // Filled for kFailed alone. The empty ones are compared too, so a plan with another result
    // must give no reason.
    std::string reason;
  } cases[] = {
      {"unknown", old, 16 + kGame, {}, HeaderChoice::kAsGiven, R::kUnknown, {}, 0, ""},
      {"as the database says", vertical, 16 + kGame, {.known = true, .header = vertical, .dataBytes = kGame},
       HeaderChoice::kAsGiven, R::kOk, vertical, 0, ""},
      {"a header to fix", old, 16 + kGame, {.known = true, .header = vertical, .dataBytes = kGame},
       HeaderChoice::kAsGiven, R::kFixed, vertical, 0, ""},
      {"a footer to cut", vertical, 16 + kGame + 100, {.known = true, .header = vertical, .dataBytes = kGame},
       HeaderChoice::kAsGiven, R::kFixed, vertical, 100, ""},
      {"shorter than the game", vertical, 16 + kGame - 1, {.known = true, .header = vertical, .dataBytes = kGame},
       HeaderChoice::kAsGiven, R::kFailed, {}, 0, "shorter than the game (1 bytes missing)"},
      {"a headerless dump", bare, kGame, {.known = true, .header = vertical, .dataBytes = kGame, .headerless = true},
       HeaderChoice::kAsGiven, R::kFixed, vertical, 0, ""},
      {"old-format facts leave NES 2.0 alone", nes2, 16 + kGame,
       {.known = true, .header = vertical, .mayChangeNes2 = false, .dataBytes = kGame}, HeaderChoice::kAsGiven, R::kOk,
       nes2, 0, ""},
      {"a whole NES 2.0 header replaces any", old, 16 + kGame,
       {.known = true, .header = nes2, .mayChangeNes2 = true, .dataBytes = kGame}, HeaderChoice::kAsGiven, R::kFixed,
       nes2, 0, ""},
      {"the old format from NES 2.0", old, 16 + kGame,
       {.known = true, .header = nes2Plain, .mayChangeNes2 = true, .dataBytes = kGame}, HeaderChoice::kOldFormatOnly,
       R::kFixed, nes2AsOld, 0, ""},
      {"old-format facts turn a NES 2.0 header into the old format", nes2, 16 + kGame,
       {.known = true, .header = nes2AsOld, .mayChangeNes2 = false, .dataBytes = kGame},
       HeaderChoice::kOldFormatOnly, R::kFixed, nes2AsOld, 0, ""},
      {"what the old format cannot hold", old, 16 + 3072 + 8192,
       {.known = true, .header = beyondOld, .mayChangeNes2 = true, .dataBytes = 3072 + 8192},
       HeaderChoice::kOldFormatOnly, R::kFailed, {}, 0,
       "cannot be written in the old format: mapper 547, PRG 3k, PlayChoice-10"},
      {"misc ROMs need NES 2.0", old, 16 + kGame,
       {.known = true, .header = nes2, .mayChangeNes2 = true, .dataBytes = kGame}, HeaderChoice::kOldFormatOnly,
       R::kFailed, {}, 0, "cannot be written in the old format: misc ROMs 1"},
      {"bytes 14 and 15 cleared", old, 16 + kGame,
       {.known = true, .header = nes2, .mayChangeNes2 = true, .dataBytes = kGame}, HeaderChoice::kNes2Plain,
       R::kFixed, nes2Plain, 0, ""},
      {"an old-format header keeps its bytes 14 and 15", vertical, 16 + kGame,
       {.known = true, .header = vertical, .dataBytes = kGame}, HeaderChoice::kNes2Plain, R::kOk, vertical, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FixPlan plan = planFix(c.first, c.length, c.reference, c.choice);
    EXPECT_EQ(c.result, plan.result);
    EXPECT_EQ(c.reason, plan.reason);
    // Holds for every result, and for the headerless dump as well, where these bytes are game data
    // and not a header.
    EXPECT_EQ(c.first, plan.oldHeader);
    // An unknown or failed plan has nothing to write, so its new header and byte ranges are not
    // compared.
    if (c.result != R::kOk && c.result != R::kFixed) continue;
    EXPECT_EQ(headerHex(c.written), headerHex(plan.newHeader));
    EXPECT_EQ(c.cut, plan.cutBytes);
    EXPECT_EQ(c.reference.headerless, plan.headerAdded);
    // The kept stretch begins behind the old header, or at byte 0 if there is none. In the footer
    // case 16 skipped, 40960 kept and 100 cut bytes add up to the file's 41076.
    EXPECT_EQ(c.reference.headerless ? 0u : 16u, plan.keepFrom);
    EXPECT_EQ(c.reference.dataBytes, plan.keepBytes);
  }
}

TEST(FixLines, ALogLineReadsBackAsTheFixItTells) {
  // Month, day, minute and second have one digit here, so the expected lines also pin the padding
  // with zeros.
  const LocalTime when{2024, 5, 4, 13, 2, 9};
  const HeaderBytes a = header({2, 1, 0x00});
  const HeaderBytes b = header({2, 1, 0x01});
  const struct {
    const char* what;
    // Fields left out keep their defaults, and the expected texts show their effect: no cut, no
    // added header, and no remark on the backup, which appears only for backup = false. The path
    // with control characters needs its length of 20 spelled out, as its zero bytes would
    // otherwise end the string early.
    FixRecord record;
    std::string shown;   // fixedLine
    std::string logged;  // fixLogLine
  } cases[] = {
      {"a header", {.path = "ROMS\\GAME.NES", .oldHeader = a, .newHeader = b},
       "fixed ROMS/GAME.NES: 4E45531A020100000000000000000000 -> 4E45531A020101000000000000000000",
       "2024-05-04 13:02:09 fixed ROMS/GAME.NES: 4E45531A020100000000000000000000 -> "
       "4E45531A020101000000000000000000"},
      {"a cut without a backup", {.path = "A: B.nes", .oldHeader = b, .newHeader = b, .cutBytes = 16384, .backup = false},
       "fixed A: B.nes: 4E45531A020101000000000000000000 -> 4E45531A020101000000000000000000, cut 16384 bytes, no backup",
       "2024-05-04 13:02:09 fixed A: B.nes: 4E45531A020101000000000000000000 -> "
       "4E45531A020101000000000000000000, cut 16384 bytes, no backup"},
      {"a header added, a footer cut", {.path = "x.nes", .oldHeader = {}, .newHeader = b, .cutBytes = 3, .headerAdded = true},
       "fixed x.nes: 00000000000000000000000000000000 -> 4E45531A020101000000000000000000, cut 3 bytes, header added",
       "2024-05-04 13:02:09 fixed x.nes: 00000000000000000000000000000000 -> "
       "4E45531A020101000000000000000000, cut 3 bytes, header added"},
      // A walk's name holds its control characters behind their marks (base/program_name.h).
      {"control characters and the host's own",
       {.path = std::string("new\0\nline\0\t\xC3\xA9t\xC3\xA9.nes", 20), .oldHeader = a, .newHeader = b},
       "fixed new\\x0Aline\\x09\xC3\xA9t\xC3\xA9.nes: 4E45531A020100000000000000000000 -> 4E45531A020101000000000000000000",
       "2024-05-04 13:02:09 fixed new\\x0Aline\\x09\xC3\xA9t\xC3\xA9.nes: 4E45531A020100000000000000000000 -> "
       "4E45531A020101000000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.shown, fixedLine(c.record));
    EXPECT_EQ(c.logged, fixLogLine(when, c.record));
    // The path "A: B.nes" holds a colon and a space itself, so the reader cannot end the path at
    // the first such pair.
    const auto entry = parseFixLogLine(c.logged);
    ASSERT_TRUE(entry);
    EXPECT_EQ(when, entry->when);
    // The whole record has to survive, path included: the line shows ROMS/GAME.NES, yet reading it
    // gives back the backslash of the record.
    EXPECT_EQ(c.record, entry->record);
    EXPECT_TRUE(parseFixLogLine(c.logged + "\r")) << "a line end of another system";
  }
}

TEST(FixLines, WhatIsNoFixLine) {
  const std::string good =
      "2024-05-04 13:02:09 fixed a.nes: 4E45531A020100000000000000000000 -> 4E45531A020101000000000000000000";
  // Most lines below are this one with a small change. If it were refused itself, their refusal
  // would prove nothing about the change.
  ASSERT_TRUE(parseFixLogLine(good));
  // The reader takes only what the writer could have produced: a month of two digits, all 32 hex
  // digits of a header, a path that is not empty, and ", " before each remark. "cut 0 bytes" is
  // refused although it is a number, since a record without a cut gets no such remark.
  for (const std::string& line : std::vector<std::string>{
           "",
           std::string("fixed a.nes: 4E45531A020100000000000000000000 -> 4E45531A020101000000000000000000"),
           "2024-05-04 13:02:09 ok a.nes",
           "2024-5-04 13:02:09 fixed a.nes: 4E45531A020100000000000000000000 -> 4E45531A020101000000000000000000",
           good.substr(0, good.size() - 1),
           good + ", cut 0 bytes",
           good + ", cut many bytes",
           good + ", something else",
           good + ",cut 3 bytes",
           "2024-05-04 13:02:09 fixed : 4E45531A020100000000000000000000 -> 4E45531A020101000000000000000000",
       }) {
    EXPECT_FALSE(parseFixLogLine(line)) << line;
  }
}

// Slashes become the program's folder separators, and other bytes pass through without a check of
// their encoding. Only a backslash, x and two hex digits are turned back into a marked byte.
TEST(FixLines, AHostPathBecomesTheProgramsPath) {
  EXPECT_EQ("\\tmp\\logs\\fix.log", programPathFromHost("/tmp/logs/fix.log"));
  EXPECT_EQ("\xC3\xA9t\xC3\xA9.log", programPathFromHost("\xC3\xA9t\xC3\xA9.log")) << "the host's bytes";
  EXPECT_EQ("\xFF.log", programPathFromHost("\xFF.log")) << "UTF-8 or not";
  // The expected name is four bytes: a, the zero byte as mark, the line feed, b. The explicit
  // length keeps the zero byte from ending it.
  EXPECT_EQ(std::string("a\0\nb", 4), programPathFromHost("a\\x0Ab")) << "a byte of a name, behind its mark";
  EXPECT_EQ(std::string("a\0\\b", 4), programPathFromHost("a\\x5Cb")) << "a backslash in a name is no folder";
  EXPECT_EQ("a\\xZZ", programPathFromHost("a\\xZZ")) << "no escape";
}

}  // namespace
}  // namespace quarvo

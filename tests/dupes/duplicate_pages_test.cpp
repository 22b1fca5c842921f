// The duplicate-page command run as a user runs it: "-d" or "-d:a" on an image
// in a temporary directory, keys for the questions, then the screen and files.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "support/image_builder.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Comparisons can split an area in the middle of a page when its page count is odd. Half pages are
// therefore the smallest unit the test images need.
constexpr std::size_t kPrgHalf = 8192;  // half a ROM page
constexpr std::size_t kChrHalf = 4096;  // half a VROM page

// An image spelled in half pages (ImageBuilder::spellPages): each letter of
// `prg` is 8 KiB, each letter of `chr` 4 KiB (blanks are only for reading).
// Equal letters are equal bytes, different letters differ in every byte, and
// no byte is 0 except in a '0'.
struct Spelling {
  // Two letters make a page: "XY XZ" is two ROM pages that share their first half.
  std::string prg;
  std::string chr;
  bool trainer = false;
  Bytes footer;
};

// Mapper 19 (bytes 6 and 7: 0x31, 0x10), vertical mirroring.
ImageBuilder spelled(const Spelling& s) {
  // The builder is returned unbuilt so that a test can still flip bytes or cut the file. Mapper
  // 0x13 is split by nibbles: the 3 goes into the upper half of byte 6, beside the mirroring bit,
  // and the 1 into the upper half of byte 7.
  return ImageBuilder().mapper(0x13).flags6(0x01).trainer(s.trainer).spellPages(s.prg, s.chr).footer(s.footer);
}

Bytes spell(const Spelling& s) { return spelled(s).build(); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // Empty lines between others are kept as empty strings, but a final line break adds no extra
  // element.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The rows that the command printed: everything after the title, the file
// line, the ROM and VROM lines and the empty lines between them. Empty lines
// at the very end leave no trace on the screen and are dropped.
std::vector<std::string> commandOutput(const QuarvoRun& run) {
  std::vector<std::string> all = lines(run.transcript());
  // Seven rows come before the output: title, empty, file, empty, ROM, VROM, empty. The minimum
  // turns a run that stopped earlier into an empty result instead of an iterator past the end.
  return std::vector<std::string>(all.begin() + std::min<std::size_t>(7, all.size()), all.end());
}

// Expected outputs may end in the empty line of kNoRom, which the transcript does not show. They
// must pass through here before they are compared with commandOutput.
std::vector<std::string> withoutTrailingEmptyLines(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// `numbers` is the rest of the line with its leading blank. The first range starts at page 0 in
// every pass, so only its end and the second range vary: " .5 with Pages 1.5 - 2" for three pages.
std::string progress(const std::string& area, const std::string& numbers) {
  return "Comparing " + area + ": Pages 0 -" + numbers;
}

// The three rows of one question, with the answer echoed at the end of the last. `opening` carries
// the blanks before the number.
std::vector<std::string> question(const std::string& opening, int sets, const std::string& area, char answer) {
  return {opening + std::to_string(sets) + " sets of identical " + area + " pages,",
          "you can probably safely truncate them.", "Truncate the " + area + " pages? (y/n) " + answer};
}

std::vector<std::string> romQuestion(int sets, char answer) { return question("There are ", sets, "ROM", answer); }
// The VROM text has two blanks before the number and the ROM text one; the rows are compared
// character by character.
std::vector<std::string> vromQuestion(int sets, char answer) { return question("There are  ", sets, "VROM", answer); }

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The empty line separates the ROM result from the VROM part that follows. An area without pages
// differs by kind: ROM still reports that nothing was found, VROM prints nothing.
const std::vector<std::string> kNoRom = {"No duplicate ROM pages were found.", ""};
const std::vector<std::string> kNoVrom = {"No duplicate VROM pages were found."};
// Printed once per file, after both areas are decided, even when both are cut.
const std::vector<std::string> kTruncated = {"", "Truncating...", "GAME.NES succesfully truncated!"};

struct CountCase {
  std::string name;
  std::string commandSwitch;
  // Must hold exactly as many keys as questions are asked: too few changes the answers, and a key
  // left over fails the test.
  std::string keys;
  Spelling image;
  std::vector<std::string> output;
  std::optional<Spelling> truncated;  // none: the file stays as it was
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class DuplicateCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(DuplicateCounts, ScreenAndFiles) {
  const CountCase& c = GetParam();
  TempDir dir;
  const Bytes original = spell(c.image);
  dir.write("GAME.NES", original);
  QuarvoRun run(dir.path());
  run.keys().type(c.keys);
  EXPECT_EQ(0, run.run({c.commandSwitch, "GAME"}));

  // The output is compared whole, so an extra pass, a missing pass or a question out of order
  // fails here.
  EXPECT_EQ(withoutTrailingEmptyLines(c.output), commandOutput(run));
  EXPECT_EQ(0u, run.keys().pending()) << "a question was not asked";
  if (c.truncated) {
    EXPECT_EQ(spell(*c.truncated), dir.read("GAME.NES"));
    // After a cut the untouched image is in GAME.BAK. The name list below also proves that no
    // temporary file stays behind.
    EXPECT_EQ(original, dir.read("GAME.BAK"));
    EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
  } else {
    EXPECT_EQ(original, dir.read("GAME.NES"));
    EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
  }
}

const CountCase kCountCases[] = {
    {"NoPages", "-d", "", {"", ""}, kNoRom, std::nullopt},
    {"OnePageOfIdenticalHalvesIsNotSplit", "-d", "", {"XX", "AA"}, concat({kNoRom, kNoVrom}), std::nullopt},
    {"TwoDifferentPages", "-d", "", {"XY XZ", ""}, concat({{progress("ROM", " 0 with Pages 1 - 1")}, kNoRom}),
     std::nullopt},
    {"TwoEqualPages", "-d", "y", {"XY XY", ""},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, romQuestion(2, 'y'), kTruncated}), Spelling{"XY", ""}},
    {"ThreePagesHalvesEqualThenPagesDiffer", "-d", "y", {"XY ZX YZ", ""},
     concat({{progress("ROM", " .5 with Pages 1.5 - 2"), progress("ROM", " 0 with Pages 1 - 1")},
             romQuestion(2, 'y'), kTruncated}),
     Spelling{"XY ZX", ""}},
    {"ThreeEqualPagesGiveOne", "-d", "y", {"XX XX XX", ""},
     concat({{progress("ROM", " .5 with Pages 1.5 - 2"), progress("ROM", " 0 with Pages 1 - 1")},
             romQuestion(4, 'y'), kTruncated}),
     Spelling{"XX", ""}},
    {"FourPagesSecondPairRepeatsFirst", "-d", "y", {"XY ZW XY ZW", ""},
     concat({{progress("ROM", " 1 with Pages 2 - 3"), progress("ROM", " 0 with Pages 1 - 1")},
             romQuestion(2, 'y'), kTruncated}),
     Spelling{"XY ZW", ""}},
    {"FourEqualPagesGiveOne", "-d", "y", {"XX XX XX XX", ""},
     concat({{progress("ROM", " 1 with Pages 2 - 3"), progress("ROM", " 0 with Pages 1 - 1")},
             romQuestion(4, 'y'), kTruncated}),
     Spelling{"XX", ""}},
    {"FivePagesHalfGoesToTheEvenTwo", "-d", "y", {"AB CD EA BC DE", ""},
     concat({{progress("ROM", " 1.5 with Pages 2.5 - 4"), progress("ROM", " 0 with Pages 1 - 1")},
             romQuestion(2, 'y'), kTruncated}),
     Spelling{"AB CD", ""}},
    {"FiveEqualPagesPassOnTwoNotThree", "-d:a", "", {"AA AA AA AA AA", ""},
     concat({{progress("ROM", " 1.5 with Pages 2.5 - 4"), progress("ROM", " 0 with Pages 1 - 1")}, kTruncated}),
     Spelling{"AA", ""}},
    {"SevenEqualPagesPassOnFour", "-d:a", "", {"AA AA AA AA AA AA AA", ""},
     concat({{progress("ROM", " 2.5 with Pages 3.5 - 6"), progress("ROM", " 1 with Pages 2 - 3"),
              progress("ROM", " 0 with Pages 1 - 1")},
             kTruncated}),
     Spelling{"AA", ""}},
    {"SixPagesLastThreeRepeatFirstThree", "-d", "y", {"AB CD EF AB CD EF", ""},
     concat({{progress("ROM", " 2 with Pages 3 - 5"), progress("ROM", " .5 with Pages 1.5 - 2")},
             romQuestion(2, 'y'), kTruncated}),
     Spelling{"AB CD EF", ""}},
    {"ThreeVromPagesHalvesEqual", "-d", "y", {"", "AB CA BC"},
     concat({kNoRom, {progress("VROM", " .5 with Pages 1.5 - 2"), progress("VROM", " 0 with Pages 1 - 1")},
             vromQuestion(2, 'y'), kTruncated}),
     Spelling{"", "AB CA"}},
    {"OneVromPage", "-d", "", {"XY", "AB"}, concat({kNoRom, kNoVrom}), std::nullopt},
    {"BothAreasWithoutAsking", "-d:a", "", {"XY XY", "AB AB AB AB"},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, {progress("VROM", " 1 with Pages 2 - 3")},
             {progress("VROM", " 0 with Pages 1 - 1")}, kTruncated}),
     Spelling{"XY", "AB"}},
    {"BothAnsweredNo", "-d", "nn", {"XY XY", "AB AB"},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, romQuestion(2, 'n'),
             {progress("VROM", " 0 with Pages 1 - 1")}, vromQuestion(2, 'n')}),
     std::nullopt},
    {"QuietAnswersNo", "-d:q", "", {"XY XY", "AB AB"},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, romQuestion(2, 'n'),
             {progress("VROM", " 0 with Pages 1 - 1")}, vromQuestion(2, 'n')}),
     std::nullopt},
    {"RomCutVromKept", "-d", "yn", {"XY XY", "AB CD AB CD"},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, romQuestion(2, 'y'),
             {progress("VROM", " 1 with Pages 2 - 3"), progress("VROM", " 0 with Pages 1 - 1")},
             vromQuestion(2, 'n'), kTruncated}),
     Spelling{"XY", "AB CD AB CD"}},
    {"RomKeptVromCut", "-d", "ny", {"XY XY", "AB CD AB CD"},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, romQuestion(2, 'n'),
             {progress("VROM", " 1 with Pages 2 - 3"), progress("VROM", " 0 with Pages 1 - 1")},
             vromQuestion(2, 'y'), kTruncated}),
     Spelling{"XY XY", "AB CD"}},
    {"TrainerAndFooterCarriedOver", "-d:a", "", {"XY XY", "AB AB", true, {'D', 'u', 'm', 'p'}},
     concat({{progress("ROM", " 0 with Pages 1 - 1")}, {progress("VROM", " 0 with Pages 1 - 1")}, kTruncated}),
     Spelling{"XY", "AB", true, {'D', 'u', 'm', 'p'}}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(DuplicatePages, DuplicateCounts, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return info.param.name; });

// One byte of an image of identical pages changed: where it sits decides how
// many passes still match.
struct DamageCase {
  std::string name;
  Spelling image;
  // Offsets count without the header, and the test adds 16 for it. That holds only for images
  // without a trainer, which would sit before the PRG bytes.
  std::vector<std::size_t> damagedOffsets;  // counted from the first PRG byte
  std::string verdict;                     // the line after the progress lines
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DuplicateDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DuplicateDamage, OneChangedByteEndsTheMatch) {
  const DamageCase& c = GetParam();
  TempDir dir;
  ImageBuilder damaged = spelled(c.image);
  // Flipping one bit always changes the byte. Flipping it at the same place in two equal pages
  // leaves those two equal to each other.
  for (std::size_t offset : c.damagedOffsets) damaged.flipBits(16 + offset, 0x80);
  const Bytes image = damaged.build();
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  // With q the questions are answered "no", so the file can be compared with the damaged image
  // afterwards.
  run.run({"-d:q", "GAME"});
  const std::string text = run.transcript();
  // The line breaks on both sides make the verdict match a whole line, not part of a longer one.
  EXPECT_NE(std::string::npos, text.find("\n" + c.verdict + "\n")) << text;
  EXPECT_EQ(image, dir.read("GAME.NES"));
}

constexpr std::size_t kPrgPage = 2 * kPrgHalf;
constexpr std::size_t kChrPage = 2 * kChrHalf;

// The first three cases damage four equal pages at the edges of the two 32 KiB halves, at offsets
// 65535, 32767 and 32768, and the first pass must already fail. In the fourth, offsets 16383 and
// 49151 are the same place in both halves: the first pass matches, then page 0 differs from page
// 1, which leaves 2 sets. With ten pages a half is 81920 bytes, so the second half's rest starts
// at 81920 + 65536. In the last case offset 32768 is the first footer byte, just behind the two
// ROM pages.
const DamageCase kDamageCases[] = {
    {"LastByteOfTheArea", {"XX XX XX XX", ""}, {4 * kPrgPage - 1}, "No duplicate ROM pages were found."},
    {"LastByteOfTheFirstHalf", {"XX XX XX XX", ""}, {2 * kPrgPage - 1}, "No duplicate ROM pages were found."},
    {"FirstByteOfTheSecondHalf", {"XX XX XX XX", ""}, {2 * kPrgPage}, "No duplicate ROM pages were found."},
    {"SameByteInBothHalvesStopsTheSecondPass", {"XX XX XX XX", ""}, {kPrgPage - 1, 3 * kPrgPage - 1},
     "There are 2 sets of identical ROM pages,"},
    // Ten pages: each half is one 64 KiB block and a 16 KiB rest.
    {"LastByteAfterAWholeBlock", {"XX XX XX XX XX XX XX XX XX XX", ""}, {10 * kPrgPage - 1},
     "No duplicate ROM pages were found."},
    {"FirstByteAfterAWholeBlock", {"XX XX XX XX XX XX XX XX XX XX", ""}, {5 * kPrgPage + 65536},
     "No duplicate ROM pages were found."},
    {"LastVromByte", {"XY", "AA AA AA"}, {kPrgPage + 3 * kChrPage - 1}, "No duplicate VROM pages were found."},
    {"FooterIsNotCompared", {"XX XX", "", false, {1, 2, 3}}, {2 * kPrgPage}, "There are 2 sets of identical ROM pages,"},
};

INSTANTIATE_TEST_SUITE_P(DuplicatePages, DuplicateDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return info.param.name; });

TEST(DuplicatePages, ScreenRowsFromTheTop) {
  TempDir dir;
  dir.write("GAME.NES", spell({"XY XY", "AB CD"}));
  QuarvoRun run(dir.path());
  run.keys().type("y");
  run.run({"-d", "game"});
  const std::vector<std::string> expected = {
      "Quarvo v3.b   iNES ROM-imagetool for Linux terminals",
      "",
      "Filename: GAME.NES (49168 Bytes in size)",
      "",
      "16kB ROM pages   : 2 (32kB)",
      "8kB VROM pages   : 2 (16kB)",
      "",
      "Comparing ROM: Pages 0 - 0 with Pages 1 - 1",
      "There are 2 sets of identical ROM pages,",
      "you can probably safely truncate them.",
      "Truncate the ROM pages? (y/n) y",
      "Comparing VROM: Pages 0 - 0 with Pages 1 - 1",
      "No duplicate VROM pages were found.",
      "",
      "Truncating...",
      "GAME.NES succesfully truncated!",
  };
  // All 25 rows are checked, so rows below the 16 expected ones must be empty.
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(r <= int(expected.size()) ? expected[r - 1] : "", run.row(r)) << "row " << r;
  }
  // Rows and columns count from 1. The two lines that announce the duplicates are light red, and
  // the question on row 11 returns to bright white.
  EXPECT_EQ(kLightRed, run.foreground(9, 1));
  EXPECT_EQ(kLightRed, run.foreground(10, 1));
  EXPECT_EQ(kBrightWhite, run.foreground(11, 1));
  EXPECT_EQ(kYellow, run.foreground(11, 26));  // the y of (y/n)
  EXPECT_EQ(kBrightWhite, run.foreground(16, 1));
}

TEST(DuplicatePages, MissingBytesCompareAsZeros) {
  // Two ROM pages, the second cut off after its first half, and two VROM
  // pages wholly missing: what is missing reads as zeros on both sides.
  TempDir dir;
  // The cut leaves 24576 bytes after the header: X, 0 and X. The second page's missing half then
  // equals the 0 half of the first.
  const Bytes image = spelled({"X0 X0", "AB AB"}).cutTo(16 + 3 * kPrgHalf).build();
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  run.run({"-d:a", "GAME"});
  EXPECT_EQ(concat({{progress("ROM", " 0 with Pages 1 - 1")}, {progress("VROM", " 0 with Pages 1 - 1")},
                    kTruncated}),
            commandOutput(run));
  // The bytes that were missing are written out as zeros. The new file is one ROM and one VROM
  // page, again 24576 bytes after the header, so only the content tells it from the old one.
  EXPECT_EQ(spell({"X0", "00"}), dir.read("GAME.NES"));
  EXPECT_EQ(image, dir.read("GAME.BAK"));
}

TEST(DuplicatePages, MissingByteDiffersFromAByteThatIsNotZero) {
  TempDir dir;
  // The last byte of the second Y is gone and reads as 0, which no byte of a Y is.
  const Bytes image = spelled({"XY XY", ""}).cutShort(1).build();
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  run.run({"-d:a", "GAME"});
  EXPECT_EQ(withoutTrailingEmptyLines(concat({{progress("ROM", " 0 with Pages 1 - 1")}, kNoRom})),
            commandOutput(run));
  EXPECT_EQ(image, dir.read("GAME.NES"));
}

TEST(DuplicatePages, LargestAreasComeDownToOnePage) {
  // 255 identical pages: 255 halves to 128 (127.5 to the even neighbour),
  // then 64 ... 1, eight passes and 256 sets.
  TempDir dir;
  // Two letters per page, 255 pages in each area, the most that a one-byte page count can hold.
  const std::string prg(2 * 255, 'X');
  const std::string chr(2 * 255, 'A');
  dir.write("GAME.NES", spell({prg, chr}));
  QuarvoRun run(dir.path());
  run.keys().type("yy");
  run.run({"-d", "GAME"});
  const std::vector<std::string> out = commandOutput(run);
  // Each area gives 8 progress rows and 3 question rows, and the truncation adds 3 more, 25 in
  // all. The indexes below follow from that: ROM passes at 0 to 7, its question from 8, VROM
  // passes at 11 to 18, its question from 19.
  ASSERT_EQ(2 * (8 + 3) + 3u, out.size()) << run.transcript();
  // Half of 255 is 127.5, so the first range ends at 126.5. The 127.5 kept pages become 128, which
  // the next pass halves exactly.
  EXPECT_EQ(progress("ROM", " 126.5 with Pages 127.5 - 254"), out[0]);
  EXPECT_EQ(progress("ROM", " 63 with Pages 64 - 127"), out[1]);
  EXPECT_EQ(progress("ROM", " 0 with Pages 1 - 1"), out[7]);
  EXPECT_EQ(romQuestion(256, 'y')[0], out[8]);
  EXPECT_EQ(vromQuestion(256, 'y')[0], out[19]);
  EXPECT_EQ(spell({"XX", "AA"}), dir.read("GAME.NES"));
}

TEST(DuplicatePages, NoBackupWithSubcommandB) {
  TempDir dir;
  dir.write("GAME.NES", spell({"XY XY", "AB AB"}));
  QuarvoRun run(dir.path());
  // Subcommand letters combine: a cuts without asking, b leaves out GAME.BAK.
  run.run({"-d:ab", "GAME"});
  EXPECT_EQ(spell({"XY", "AB"}), dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

TEST(DuplicatePages, NameWithMarkupCharactersIsShownAsItStands) {
  TempDir dir;
  dir.write("IT'S`0.NES", spell({"XY XY", ""}));
  QuarvoRun run(dir.path());
  run.run({"-d:a", "IT'S`0.NES"});
  const std::vector<std::string> out = commandOutput(run);
  // Stops the test before back() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(out.empty());
  // Comparing the whole row catches any character of the name that was swallowed or replaced on
  // its way to the screen.
  EXPECT_EQ("IT'S`0.NES succesfully truncated!", out.back());
}

TEST(DuplicatePages, FailedRewriteLeavesTheImageAlone) {
  // A directory in the way of the temporary file: the rewrite cannot start.
  TempDir dir;
  const Bytes original = spell({"XY XY", ""});
  dir.write("GAME.NES", original);
  std::filesystem::create_directory(dir / "~QUARVO.$$$");
  QuarvoRun run(dir.path());
  run.run({"-d:a", "GAME"});
  // The failure shows up only after "Truncating...", so the comparison and its progress line come
  // out as usual.
  EXPECT_EQ(concat({{progress("ROM", " 0 with Pages 1 - 1"), "", "Truncating...", "Program aborted abnormally!"}}),
            commandOutput(run));
  EXPECT_EQ(original, dir.read("GAME.NES"));
  // No backup may appear either: the image keeps its own name when the new file could not be
  // written.
  EXPECT_FALSE(dir.exists("GAME.BAK"));
}

}  // namespace
}  // namespace quarvo::testing

// The dump's health: blank banks, overdumps and CHR banks that repeat PRG
// data, as -l states and -i lines through the whole program, and the scan
// itself whatever the blocks it is fed.

#include "identity/dump_health.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "identity/reference_sums.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// A PRG page is 16 KiB and a CHR page 8 KiB, so 2 * kChr is one PRG page; the cases use kChr to
// step through PRG data in 8 KiB units.
constexpr std::size_t kPrg = ImageBuilder::kPrgPageSize;
constexpr std::size_t kChr = ImageBuilder::kChrPageSize;

Bytes filled(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

// PRG and CHR data that repeat nothing: seeds that no 8 KiB step of the
// pattern brings together.
Bytes prgData(int pages) { return pattern(pages * kPrg, 1); }
Bytes chrData(int pages) { return pattern(pages * kChr, 2); }

// The exit status of a -l run and its output joined into one line.
struct Listed {
  int status;
  std::string line;
};

Listed listOf(const Bytes& image) {
  TempDir dir;
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  const int status = run.run({"-l", "game"});
  // One line, which the transcript of the screen cuts into rows of 80.
  std::string line = run.transcript();
  // With the breaks gone, a state that ran over the edge of the screen is whole again and can be
  // searched for.
  std::erase(line, '\n');
  return {status, line};
}

std::string infoOf(const Bytes& image) {
  TempDir dir;
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  // Findings do not change the status of -i: it is 0 even for images for which -l gives 1.
  EXPECT_EQ(0, run.run({"-i", "game"}));
  return run.transcript();
}

// The lines of -i between the checksums and the database line.
std::vector<std::string> healthLinesShown(const std::string& transcript) {
  // The inner search finds the SHA-1 line, the outer one its end, and + 1 steps to the line below.
  // Both labels must be in the transcript for the range to be meaningful.
  const std::size_t from = transcript.find('\n', transcript.find("ROM SHA-1        : ")) + 1;
  const std::size_t to = transcript.find("Database         : ");
  std::vector<std::string> lines;
  // With no findings the database line follows at once, from equals to, and the result is empty.
  for (std::size_t at = from; at < to;) {
    const std::size_t end = transcript.find('\n', at);
    lines.push_back(transcript.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// One image with what both options must show for it. The states are joined by commas as in the
// listing, "ok" if there are none; empty lines mean that -i adds nothing.
struct HealthCase {
  const char* what;
  Bytes image;
  std::string states;              // the -l state column
  std::vector<std::string> lines;  // what -i adds
};

// Offsets in the rows are file offsets, so they count the 16 header bytes and a trainer of 512.
// With a trainer, PRG data at 3 * kChr lies at 16 + 512 + 24576 = 25104, shown as 006210h. In
// spellPages a PRG letter stands for 8 KiB: "ABCABC" is three 16 KiB pages, whose halves meet in
// the middle of the second page.
std::vector<HealthCase> healthCases() {
  const Bytes prg = prgData(2);
  // Four CHR banks that differ, from which rows replace one or two with a fill and keep the others
  // in their places.
  const Bytes chr4 = chrData(4);
  return {
      {"a clean image", ImageBuilder().prg(prg).chr(chrData(2)).build(), "ok", {}},
      {"a CHR bank all FF",
       ImageBuilder().prg(prg).chr(concat({slice(chr4, 0, 2 * kChr), filled(kChr, 0xFF), slice(chr4, 3 * kChr, kChr)}))
           .build(),
       "blank:CHR 2", {"Blank CHR banks  : 2 (8kB, all 00 or all FF)"}},
      {"a PRG bank all 00", ImageBuilder().prg(concat({slice(prg, 0, kPrg), zeros(kPrg)})).chr(chrData(1)).build(),
       "blank:PRG 1", {"Blank PRG banks  : 1 (16kB, all 00 or all FF)"}},
      {"a run of blank banks, of both fills",
       ImageBuilder().prg(prg).chr(concat({slice(chr4, 0, kChr), zeros(kChr), filled(kChr, 0xFF), slice(chr4, 3 * kChr, kChr)}))
           .build(),
       "blank:CHR 1-2", {"Blank CHR banks  : 1-2 (8kB, all 00 or all FF)"}},
      {"half 00 and half FF is no blank bank",
       ImageBuilder().prg(prg).chr(concat({zeros(kChr / 2), filled(kChr / 2, 0xFF)})).build(), "ok", {}},
      {"one byte that is not 00 is no blank bank",
       ImageBuilder().prg(prg).chr(zeros(kChr)).setByte(16 + 2 * kPrg + kChr - 1, 0x01).build(), "ok", {}},
      {"PRG twice", ImageBuilder().spellPages("ABAB", "CD").build(), "overdump:PRG",
       {"Overdump         : the PRG data's second half repeats its first (-d cuts it)"}},
      {"CHR twice", ImageBuilder().spellPages("ABCD", "EFEF").build(), "overdump:CHR",
       {"Overdump         : the CHR data's second half repeats its first (-d cuts it)"}},
      {"three PRG pages whose halves repeat, as -d compares them", ImageBuilder().spellPages("ABCABC", "DE").build(),
       "overdump:PRG", {"Overdump         : the PRG data's second half repeats its first (-d cuts it)"}},
      {"halves that differ in their last byte",
       ImageBuilder().spellPages("ABAB", "CD").flipBits(16 + 4 * kPrg / 2 - 1).build(), "ok", {}},
      {"an area all blank is blank, no overdump", ImageBuilder().prg(prg).chr(zeros(2 * kChr)).build(),
       "blank:CHR 0-1", {"Blank CHR banks  : 0-1 (8kB, all 00 or all FF)"}},
      {"a CHR bank that repeats 8 KiB of the PRG data",
       ImageBuilder().prg(prg).chr(concat({chrData(1), slice(prg, kChr, kChr)})).build(), "chr-in-prg",
       {"CHR in PRG       : CHR bank 1 repeats the PRG data at file offset 002010h"}},
      {"behind a trainer, the offset counts it",
       ImageBuilder().trainer().prg(prg).chr(concat({slice(prg, 3 * kChr, kChr), chrData(1)})).build(), "chr-in-prg",
       {"CHR in PRG       : CHR bank 0 repeats the PRG data at file offset 006210h"}},
      {"two CHR banks that repeat PRG data",
       ImageBuilder().prg(prg).chr(concat({slice(prg, 2 * kChr, 2 * kChr), chrData(1)})).build(), "chr-in-prg",
       {"CHR in PRG       : CHR banks 0-1 repeat PRG data, the first at 004010h"}},
      {"PRG data off the 8 KiB steps is not looked for",
       ImageBuilder().prg(prg).chr(slice(prg, 4096, kChr)).build(), "ok", {}},
      {"a CHR bank cut short by the end of the file is not judged (the file is short, no more)",
       ImageBuilder().prg(prg).chr(filled(kChr, 0xFF)).cutShort(1).build(), "short:1", {}},
      {"the check's own states come first",
       ImageBuilder().prg(prg).chr(filled(kChr, 0xFF)).reserved({'J'}).footer({1, 2}).build(),
       "junk,footer:2,blank:CHR 0", {"Blank CHR banks  : 0 (8kB, all 00 or all FF)"}},
      {"every finding at once",
       ImageBuilder().prg(concat({zeros(kPrg), zeros(kPrg)})).chr(concat({chrData(1), chrData(1)})).build(),
       "blank:PRG 0-1,overdump:CHR",
       {"Blank PRG banks  : 0-1 (16kB, all 00 or all FF)",
        "Overdump         : the CHR data's second half repeats its first (-d cuts it)"}},
  };
}

TEST(DumpHealth, ListingStatesAndInfoLines) {
  for (const HealthCase& c : healthCases()) {
    SCOPED_TRACE(c.what);
    const Listed listed = listOf(c.image);
    // The blank in front and the file name behind pin down the whole column: an expected
    // "overdump:CHR" is not found inside "blank:PRG 0-1,overdump:CHR", where a comma comes before
    // it.
    EXPECT_TRUE(contains(listed.line, " " + c.states + " GAME.NES")) << listed.line;
    // Any state other than "ok" makes -l end with status 1.
    EXPECT_EQ(c.states == "ok" ? 0 : 1, listed.status);
    EXPECT_EQ(c.lines, healthLinesShown(infoOf(c.image)));
  }
}

TEST(DumpHealth, ManyRunsOfBlankBanksAreCutShort) {
  // Twenty CHR banks, every other one blank: ten runs, eight of them named.
  Bytes chr;
  // Banks 0, 2, up to 18 are blank. The odd ones get a seed each: if banks 1 and 11 were alike, as
  // 0 and 10 are, the second half of the CHR data could repeat the first and add an overdump.
  for (int bank = 0; bank < 20; ++bank) chr = concat({chr, bank % 2 == 0 ? zeros(kChr) : pattern(kChr, 3 + bank)});
  const Bytes image = ImageBuilder().prg(prgData(1)).chr(chr).build();
  const std::string line = listOf(image).line;
  // The first eight runs reach bank 14; the runs at 16 and 18 are left as "+2". The file name
  // right after it shows that no other state follows.
  EXPECT_TRUE(contains(line,
                       " blank:CHR 0,blank:CHR 2,blank:CHR 4,blank:CHR 6,blank:CHR 8,blank:CHR 10,blank:CHR 12,"
                       "blank:CHR 14,blank:CHR +2 GAME.NES"))
      << line;
  // Here the same limit applies within one line: eight banks by number, then the count of the runs
  // left out.
  EXPECT_EQ(std::vector<std::string>{"Blank CHR banks  : 0, 2, 4, 6, 8, 10, 12, 14, +2 (8kB, all 00 or all FF)"},
            healthLinesShown(infoOf(image)));
}

TEST(DumpHealth, TheOverdumpIsWhatTheDuplicateFinderCuts) {
  TempDir dir;
  // The same pages as the three-page row of healthCases, which is listed as overdump:PRG.
  dir.write("GAME.NES", ImageBuilder().spellPages("ABCABC", "DE").build());
  QuarvoRun run(dir.path());
  run.run({"-d:q", "game"});
  EXPECT_TRUE(contains(run.transcript(), "There are 2 sets of identical ROM pages")) << run.transcript();
}

// The scan fed the same image in blocks of every size gives what it gives
// for the checksums' 64 KiB blocks: units that straddle blocks are joined.
TEST(DumpHealthScan, FindingsDoNotDependOnTheBlocks) {
  const Bytes prg = prgData(4);
  // Joins all the findings in one image. PRG page 2 is blank. The eight CHR banks are the same
  // four twice, which makes the overdump; the first of the four copies the last 8 KiB of the PRG
  // data and the second is all FF.
  const Bytes image = ImageBuilder()
                          .trainer()
                          .prg(concat({slice(prg, 0, 2 * kPrg), zeros(kPrg), slice(prg, 3 * kPrg, kPrg)}))
                          .chr(concat({slice(prg, 7 * kChr, kChr), filled(kChr, 0xFF), chrData(1), chrData(1),
                                       slice(prg, 7 * kChr, kChr), filled(kChr, 0xFF), chrData(1), chrData(1)}))
                          .build();
  // Has to describe the image built above: the scan gets its areas from this layout and not from
  // the image's header.
  const ImageLayout layout{.trainer = true, .prgBytes = 4 * kPrg, .chrBytes = 8 * kChr};
  MemoryFile file(image);
  DumpHealthScan whole(layout, image.size());
  // The scan rides along with the checksum pass, which feeds it the blocks it reads; the sums
  // themselves are not used here.
  computeRomChecksums(file, layout, ChecksumAccumulator::Sums::kCrc32Only, &whole);
  const DumpHealth expected = whole.finish(file);
  EXPECT_EQ("blank:PRG 2,blank:CHR 1,blank:CHR 5,overdump:CHR,chr-in-prg",
            [&] {
              std::string joined;
              for (const std::string& s : healthStates(expected)) joined += (joined.empty() ? "" : ",") + s;
              return joined;
            }());
  // The repeated PRG data is the eighth 8 KiB unit, behind header and trainer: 16 + 512 + 57344 =
  // 57872, or E210h.
  EXPECT_EQ(16u + 512 + 7 * kChr, expected.firstRepeatedPrgAt);
  // Apart from 1, none of these sizes divides 8 KiB, so blocks drift across the bank edges; 10000
  // is longer than a bank, so that one block can hold the end of one and the start of the next.
  for (std::size_t block : {1u, 7u, 511u, 4095u, 4097u, 10000u}) {
    SCOPED_TRACE(block);
    DumpHealthScan scan(layout, image.size());
    // Feeding starts behind the 16 header bytes, with the trainer included, and take gets file
    // offsets. The last block is shortened to what is left of the image.
    for (std::size_t at = 16; at < image.size(); at += block) {
      scan.take(at, image.data() + at, std::min(block, image.size() - at));
    }
    // Compares the whole result, not just the states, with that of the checksum pass.
    EXPECT_EQ(expected, scan.finish(file));
  }
}

}  // namespace
}  // namespace quarvo::testing

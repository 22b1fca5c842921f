#pragma once
// What an image's data says about how it was dumped, found in the same pass
// as its checksums (DumpHealthScan watches the blocks computeRomChecksums
// reads):
//
//   blank banks   an 8 KiB CHR bank or a 16 KiB PRG bank whose bytes are all
//                 00 or all FF: a chip that did not answer;
//   overdump      an area of two pages or more whose second half is its first
//                 again: the same data twice, which the duplicate-page finder
//                 (-d) cuts;
//   CHR in PRG    a CHR bank that repeats 8 KiB of the PRG data: the dumper
//                 read the wrong chip.
//
// Memory stays flat in the size of the image. Each area is cut into 4 KiB
// units counted from the area's start; each unit gives a 64-bit hash and
// whether it is all 00 or all FF. A bank is its units' hashes folded in
// order, each half of an area the same. The PRG data is hashed in 8 KiB
// windows at 8 KiB steps from the PRG start (at most kMaxPrgWindows of them,
// 8 bytes each); each CHR bank's hash is looked up among them, so a CHR bank
// that repeats PRG data at an offset that is no multiple of 8 KiB is not
// found. A matching hash is only a candidate: finish() reads both stretches
// again and compares their bytes, so a finding is never a hash collision.
// Blank banks are not compared with anything (they are reported as blank),
// and an area whose banks are all blank is no overdump.
//
// Only bytes the file has count: a bank or area cut short by the end of the
// file is not judged.

#include <cstdint>
#include <string>
#include <vector>

#include "identity/rom_checksums.h"
#include "host/file_system.h"
#include "image/image_layout.h"

namespace quarvo {

// Banks first..last, both counted from 0.
struct BankRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const BankRange&) const = default;
};

// A list of banks kept as runs, the first kMaxRuns of them; `count` counts
// every bank, kept or not.
struct BankList {
  static constexpr std::size_t kMaxRuns = 8;
  std::vector<BankRange> runs;
  std::uint64_t count = 0;

  void add(std::uint64_t bank);
  bool empty() const { return count == 0; }
  // "2", "2-5", "0, 3-4, 7" (the runs kept) and "+N" for the banks left out.
  std::string text() const;
  bool operator==(const BankList&) const = default;
};

struct AreaHealth {
  BankList blankBanks;
  bool overdump = false;
  bool operator==(const AreaHealth&) const = default;
};

struct DumpHealth {
  AreaHealth prg;
  AreaHealth chr;
  BankList chrInPrg;                    // the CHR banks that repeat PRG data
  std::uint64_t firstRepeatedPrgAt = 0;  // file offset of the PRG bytes the first of them repeats

  bool clean() const { return prg.blankBanks.empty() && chr.blankBanks.empty() && !prg.overdump &&
                              !chr.overdump && chrInPrg.empty(); }
  bool operator==(const DumpHealth&) const = default;
};

// The listing's states, in order: "blank:PRG 1", "blank:CHR 2-3" (one for
// each run of blank banks, "blank:CHR +N" for those left out),
// "overdump:PRG", "overdump:CHR", "chr-in-prg". None for a clean image.
std::vector<std::string> healthStates(const DumpHealth& health);

// The info screen's lines, one per finding, with the labels of the lines
// above them ("Blank CHR banks  : 2-3 of 4 (all 00 or all FF)"). None for a
// clean image.
std::vector<std::string> healthLines(const DumpHealth& health);

class DumpHealthScan final : public BlockObserver {
 public:
  static constexpr std::size_t kUnitBytes = 4096;
  static constexpr std::size_t kMaxPrgWindows = 8192;  // 64 MiB of PRG; 64 KiB of hashes
  static constexpr std::size_t kMaxCandidates = 256;   // CHR banks compared again by finish()

  // The areas of `layout` in a file of `length` bytes.
  DumpHealthScan(const ImageLayout& layout, std::uint64_t length);
  ~DumpHealthScan() override;

  // REQUIRES: blocks in file order, each starting where the last one ended.
  void take(std::uint64_t offset, const std::uint8_t* bytes, std::size_t n) override;

  // Once, after the last block: compares the candidates' bytes again in
  // `file` (the file the blocks came from) and returns the findings. Throws
  // FsError when the file cannot be read.
  DumpHealth finish(File& file);

 private:
  struct Area;
  struct Window {
    std::uint64_t hash;
    std::uint64_t index;
  };
  struct Candidate {
    std::uint64_t chrBank;
    std::uint64_t prgWindow;
  };

  void feed(Area& area, const std::uint8_t* bytes, std::size_t n);
  void unit(Area& area, const std::uint8_t* bytes);
  void bankDone(Area& area, std::uint64_t bank, bool blank, std::uint64_t hash);
  void prgWindowDone(std::uint64_t window, bool blank, std::uint64_t hash);

  std::vector<Area> areas_;  // PRG, then CHR
  std::vector<Window> prgWindows_;
  bool windowsSorted_ = false;
  std::vector<Candidate> candidates_;
  std::uint64_t prgBase_;
  std::uint64_t chrBase_;
};

}  // namespace quarvo

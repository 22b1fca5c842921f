// The NES 2.0 header a record's facts make, byte for byte: each expectation
// is written from the format's own description of its fields.

#include "gamedb/database_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace quarvo {
namespace {

// The separator depends on whether out is still empty, so the first byte gets no leading space and
// sixteen bytes print as the expectations below are written: upper-case pairs with single spaces
// between them and none at either end.
std::string hex(const DatabaseHeader& bytes) {
  std::string out;
  // Four characters are exactly enough for the longer format: a space, two hex digits and the
  // terminating null.
  char digits[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", byte);
    out += digits;
  }
  return out;
}

// A game as nes20db gives it: every fact stated, none of the parts there.
GameRecord nes20dbRecord(int mapper, std::uint64_t prg, std::uint64_t chr) {
  GameRecord r;
  // A case with an empty change shows what these three arguments alone decide: mapper 0 with 32
  // KiB and 8 KiB gives 02 and 01 in bytes 4 and 5, and everything after byte 7 stays zero.
  r.mapper = mapper;
  r.prgBytes = prg;
  r.chrBytes = chr;
  r.submapper = 0;
  r.trainerBytes = 0;
  r.consoleType = 0;
  r.timing = 0;
  // Zero means the memory is absent. It becomes a zero nibble in byte 10 or 11, so a case that
  // sets one size sees only that nibble move.
  r.prgRamBytes = r.prgNvramBytes = r.chrRamBytes = r.chrNvramBytes = 0;
  r.vsPpu = r.vsHardware = 0;
  r.miscRoms = 0;
  r.expansion = 0;
  r.mirroring = Mirroring::kHorizontal;
  return r;
}

struct Case {
  const char* what;
  // Runs on the finished record, after mapper, prg and chr are filled in, so it can override any
  // of them; the "no mapper" case uses this to clear the mapper again.
  std::function<void(GameRecord&)> change;
  int mapper;
  std::uint64_t prg;
  std::uint64_t chr;
  const char* bytes;  // nullptr: no header can be made
};

// Mirroring lands in bits 0 and 3 of byte 6. For most cases here vertical sets bit 0 and
// four-screen sets bit 3. Mappers 30 and 218 use the two bits as a code of their own: horizontal
// 0, vertical 1, one-screen 8, four-screen 9, which is why mapper 30 (0x1E) gives E0, E1, E8 and
// E9.
TEST(DatabaseHeader, RecordsAndTheirBytes) {
  constexpr std::uint64_t k = 1024;
  // ROM sizes are counted in pages of 16 KiB PRG and 8 KiB CHR. 300 PRG pages are 0x12C: 2C goes
  // to byte 4 and the 1 to the low nibble of byte 9, whose high nibble serves CHR. A size that is
  // not whole pages is written as 2^E * (2M + 1), with that nibble set to F and the byte holding E
  // * 4 + M: 24 KiB is 2^13 * 3, so 13 * 4 + 1 = 0x35.
  const Case cases[] = {
      {"NROM-256", [](GameRecord&) {}, 0, 32 * k, 8 * k, "4E 45 53 1A 02 01 00 08 00 00 00 00 00 00 00 00"},
      {"TLROM, vertical, battery, 8 KiB PRG-NVRAM, submapper 1",
       [](GameRecord& r) {
         // Byte 6 becomes 43: mapper 4 in the high nibble, 2 for the battery and 1 for vertical.
         // Submapper 1 fills the high nibble of byte 8.
         r.mirroring = Mirroring::kVertical;
         r.battery = true;
         r.submapper = 1;
         // 8 KiB is 64 << 7, and the non-volatile size takes the high nibble of byte 10, hence 70.
         r.prgNvramBytes = 8 * k;
       },
       4, 256 * k, 128 * k, "4E 45 53 1A 10 10 43 08 10 00 70 00 00 00 00 00"},
      {"mapper above 255 with a submapper", [](GameRecord& r) { r.submapper = 3; }, 513, 16 * k, 0,
       "4E 45 53 1A 01 00 10 08 32 00 00 00 00 00 00 00"},
      {"mapper 4095", [](GameRecord&) {}, 4095, 16 * k, 0, "4E 45 53 1A 01 00 F0 F8 0F 00 00 00 00 00 00 00"},
      {"trainer", [](GameRecord& r) { r.trainerBytes = 512; }, 0, 16 * k, 8 * k,
       "4E 45 53 1A 01 01 04 08 00 00 00 00 00 00 00 00"},
      {"300 PRG pages, 0x123 CHR pages", [](GameRecord&) {}, 0, 300 * 16 * k, 0x123 * 8 * k,
       "4E 45 53 1A 2C 23 00 08 00 11 00 00 00 00 00 00"},
      {"exponent form: 8 KiB PRG, 1 KiB CHR", [](GameRecord&) {}, 0, 8 * k, 1 * k,
       "4E 45 53 1A 34 28 00 08 00 FF 00 00 00 00 00 00"},
      {"exponent form: 24 KiB PRG (2^13 * 3), 40 KiB CHR as 5 pages", [](GameRecord&) {}, 0, 24 * k, 40 * k,
       "4E 45 53 1A 35 05 00 08 00 0F 00 00 00 00 00 00"},
      {"RAM of each kind", [](GameRecord& r) {
         // Each RAM size is stored as n in 64 << n. PRG-RAM has n = 5 and PRG-NVRAM n = 1, giving
         // 15 in byte 10; CHR-RAM has n = 7 and CHR-NVRAM n = 9, giving 97 in byte 11.
         r.prgRamBytes = 2 * k;
         r.prgNvramBytes = 128;
         r.chrRamBytes = 8 * k;
         r.chrNvramBytes = 32 * k;
       },
       0, 16 * k, 0, "4E 45 53 1A 01 00 00 08 00 00 15 97 00 00 00 00"},
      {"largest RAM", [](GameRecord& r) { r.prgRamBytes = 64 * k * 32; }, 0, 16 * k, 0,
       "4E 45 53 1A 01 00 00 08 00 00 0F 00 00 00 00 00"},
      {"four-screen", [](GameRecord& r) { r.mirroring = Mirroring::kFourScreen; }, 0, 16 * k, 8 * k,
       "4E 45 53 1A 01 01 08 08 00 00 00 00 00 00 00 00"},
      {"mapper decides", [](GameRecord& r) { r.mirroring = Mirroring::kUnknown; }, 1, 16 * k, 8 * k,
       "4E 45 53 1A 01 01 10 08 00 00 00 00 00 00 00 00"},
      {"UNROM 512 horizontal", [](GameRecord&) {}, 30, 256 * k, 0, "4E 45 53 1A 10 00 E0 18 00 00 00 00 00 00 00 00"},
      {"UNROM 512 vertical", [](GameRecord& r) { r.mirroring = Mirroring::kVertical; }, 30, 256 * k, 0,
       "4E 45 53 1A 10 00 E1 18 00 00 00 00 00 00 00 00"},
      {"UNROM 512 one-screen", [](GameRecord& r) { r.mirroring = Mirroring::kOneScreen; }, 30, 256 * k, 0,
       "4E 45 53 1A 10 00 E8 18 00 00 00 00 00 00 00 00"},
      {"UNROM 512 four-screen", [](GameRecord& r) { r.mirroring = Mirroring::kFourScreen; }, 30, 256 * k, 0,
       "4E 45 53 1A 10 00 E9 18 00 00 00 00 00 00 00 00"},
      {"Magic Floor horizontal", [](GameRecord&) {}, 218, 32 * k, 0, "4E 45 53 1A 02 00 A0 D8 00 00 00 00 00 00 00 00"},
      {"Magic Floor vertical", [](GameRecord& r) { r.mirroring = Mirroring::kVertical; }, 218, 32 * k, 0,
       "4E 45 53 1A 02 00 A1 D8 00 00 00 00 00 00 00 00"},
      {"Magic Floor one-screen (A12)", [](GameRecord& r) { r.mirroring = Mirroring::kOneScreen; }, 218, 32 * k, 0,
       "4E 45 53 1A 02 00 A8 D8 00 00 00 00 00 00 00 00"},
      {"Magic Floor one-screen (A13)", [](GameRecord& r) { r.mirroring = Mirroring::kFourScreen; }, 218, 32 * k, 0,
       "4E 45 53 1A 02 00 A9 D8 00 00 00 00 00 00 00 00"},
      {"Vs. System, RP2C04-0003 PPU, Vs. dual", [](GameRecord& r) {
         r.consoleType = 1;
         // Byte 13 packs the hardware into the high nibble and the PPU into the low one, so 3 and
         // 4 read as 34. The console type itself is the 1 at the bottom of byte 7.
         r.vsPpu = 4;
         r.vsHardware = 3;
       },
       99, 32 * k, 16 * k, "4E 45 53 1A 02 02 30 69 00 00 00 00 00 34 00 00"},
      {"PlayChoice-10", [](GameRecord& r) { r.consoleType = 2; }, 4, 128 * k, 128 * k,
       "4E 45 53 1A 08 10 40 0A 00 00 00 00 00 00 00 00"},
      {"extended console 3, decimal mode", [](GameRecord& r) { r.consoleType = 3; }, 0, 16 * k, 8 * k,
       "4E 45 53 1A 01 01 00 0B 00 00 00 00 00 03 00 00"},
      {"extended console 0xC, Famicom Network System", [](GameRecord& r) { r.consoleType = 12; }, 0, 16 * k, 0,
       "4E 45 53 1A 01 00 00 0B 00 00 00 00 00 0C 00 00"},
      {"extended console 0xF", [](GameRecord& r) { r.consoleType = 15; }, 0, 16 * k, 0,
       "4E 45 53 1A 01 00 00 0B 00 00 00 00 00 0F 00 00"},
      {"PAL", [](GameRecord& r) { r.timing = 1; }, 0, 16 * k, 0, "4E 45 53 1A 01 00 00 08 00 00 00 00 01 00 00 00"},
      {"multi-region", [](GameRecord& r) { r.timing = 2; }, 0, 16 * k, 0,
       "4E 45 53 1A 01 00 00 08 00 00 00 00 02 00 00 00"},
      {"Dendy", [](GameRecord& r) { r.timing = 3; }, 0, 16 * k, 0, "4E 45 53 1A 01 00 00 08 00 00 00 00 03 00 00 00"},
      {"two misc ROMs and the expansion device 0x2A", [](GameRecord& r) {
         r.miscRoms = 2;
         r.expansion = 0x2A;
       },
       0, 16 * k, 0, "4E 45 53 1A 01 00 00 08 00 00 00 00 00 00 02 2A"},
      {"no mapper", [](GameRecord& r) { r.mapper.reset(); }, 0, 16 * k, 0, nullptr},
      {"PRG of 8.5 pages: neither form", [](GameRecord&) {}, 0, 17 * 8 * k, 0, nullptr},
      {"RAM not 64 << n", [](GameRecord& r) { r.chrRamBytes = 3000; }, 0, 16 * k, 0, nullptr},
      {"RAM of 64 bytes (shift 0 means none)", [](GameRecord& r) { r.prgRamBytes = 64; }, 0, 16 * k, 0, nullptr},
  };
  for (const Case& c : cases) {
    GameRecord record = nes20dbRecord(c.mapper, c.prg, c.chr);
    // Must come after the record is built and before the header is made, or the case's own facts
    // would be overwritten or missed.
    c.change(record);
    const auto header = nes2HeaderOf(record);
    if (c.bytes == nullptr) {
      // The streamed text is evaluated only if the expectation fails, which is when a header does
      // exist, so the dereference never touches an empty result.
      EXPECT_FALSE(header) << c.what << ": " << hex(*header);
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the header. A failure here
      // ends the test, and the cases after it do not run.
      ASSERT_TRUE(header) << c.what;
      EXPECT_EQ(hex(*header), c.bytes) << c.what;
    }
  }
}

// Every console type and every timing: byte 7 bits 0-1 hold types 0-2, and
// 3 for an extended type, whose number is then byte 13's low nibble; byte
// 12 bits 0-1 hold the timing.
TEST(DatabaseHeader, EveryConsoleTypeAndTiming) {
  for (int console = 0; console <= 15; ++console) {
    for (int timing = 0; timing <= 3; ++timing) {
      GameRecord record = nes20dbRecord(0, 16384, 8192);
      record.consoleType = static_cast<std::uint8_t>(console);
      record.timing = static_cast<std::uint8_t>(timing);
      const auto header = nes2HeaderOf(record);
      ASSERT_TRUE(header) << console;
      // Type 3 is already extended, so it appears in both bytes. Type 12 gives 0B in byte 7 and 0C
      // in byte 13.
      const int byte7 = console < 3 ? console : 3;
      const int byte13 = console < 3 ? 0 : console;
      // The 0x08 marks the header as NES 2.0; mapper 0 leaves the high nibble of the byte clear.
      EXPECT_EQ((*header)[7], 0x08 | byte7) << console;
      // Type 1 can expect 0 here only because the record's Vs. PPU and hardware are both zero;
      // otherwise they would occupy this byte.
      EXPECT_EQ((*header)[13], byte13) << console;
      EXPECT_EQ((*header)[12], timing) << timing;
    }
  }
}

}  // namespace
}  // namespace quarvo

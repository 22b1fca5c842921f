#include "dupes/duplicate_scanner.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/number_text.h"
#include "repair/rewriter.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// numerator / denominator to the nearest integer, an exact half to the even one.
int roundHalfToEven(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  const int twiceRemainder = 2 * (numerator % denominator);
  if (twiceRemainder > denominator) return quotient + 1;
  if (twiceRemainder == denominator) return quotient + (quotient & 1);
  return quotient;
}

// "Comparing ROM: Pages 0 - 1 with Pages 2 - 3 ": the halves of n pages, odd n
// showing them as .5 and 1.5.
void printProgressLine(Console& console, std::string_view label, int n) {
  console.print(label);
  console.printNumber(n / 2.0 - 1);
  console.print("with Pages");
  console.printNumber(n / 2.0);
  console.print("-");
  console.printNumberLine(n - 1);
}

// True when the `length` bytes from `first` on equal those from `second` on.
// Stops reading at the first block that differs.
bool sameBytes(RomImage& image, std::uint64_t first, std::uint64_t second, std::uint64_t length,
               std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b) {
  while (length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, kBlockSize));
    image.read(first, std::span<std::uint8_t>(a.data(), n));
    image.read(second, std::span<std::uint8_t>(b.data(), n));
    if (std::memcmp(a.data(), b.data(), n) != 0) return false;
    first += n;
    second += n;
    length -= n;
  }
  return true;
}

// Asks whether to cut an area with repeats, unless subcommand A says so already.
bool truncationWanted(Session& session, std::string_view opening, int sets, std::string_view area) {
  if (session.anySubcommand("A")) return true;
  const std::string pages = std::string(area) + " pages";
  showMarkup(session.console, std::string(opening) + numberText(sets) + " sets of identical " + pages +
                                  ",`0you can probably safely truncate them.`0'FTruncate the " + pages + "`1");
  return askYesNo(session) == 'y';
}

}  // namespace

int countIdenticalSets(Session& session, std::int64_t areaStart, int pageSize, int pageCount,
                       std::string_view label) {
  std::vector<std::uint8_t> first(kBlockSize);
  std::vector<std::uint8_t> second(kBlockSize);
  const auto start = static_cast<std::uint64_t>(areaStart);
  int sets = 1;
  for (int n = pageCount; n >= 2; n = roundHalfToEven(n, 2)) {
    printProgressLine(session.console, label, n);
    // Whole bytes even for odd n: page sizes are even.
    const std::uint64_t half = std::uint64_t(n) * std::uint64_t(pageSize) / 2;
    if (!sameBytes(*session.image, start, start + half, half, first, second)) break;
    sets *= 2;
  }
  return sets;
}

void truncateDuplicates(Session& session) {
  Console& console = session.console;
  const InesHeader& h = session.header;
  const int prgPages = h.prgPages;
  const int chrPages = h.chrPages;
  int newPrgPages = prgPages;
  int newChrPages = chrPages;

  const int prgSets =
      countIdenticalSets(session, prgBase(h.trainer), kPrgPageSize, prgPages, "Comparing ROM: Pages 0 -");
  if (prgSets == 1) {
    console.printLine("No duplicate ROM pages were found.");
    console.printLine();
  } else if (truncationWanted(session, "'CThere are", prgSets, "ROM")) {
    newPrgPages = roundHalfToEven(prgPages, prgSets);
  }

  if (chrPages != 0) {
    const int chrSets = countIdenticalSets(session, chrBase(h.trainer, prgPages), kChrPageSize, chrPages,
                                           "Comparing VROM: Pages 0 -");
    if (chrSets == 1) {
      console.printLine("No duplicate VROM pages were found.");
    } else if (truncationWanted(session, "'CThere are ", chrSets, "VROM")) {
      newChrPages = roundHalfToEven(chrPages, chrSets);
    }
  }

  if (newPrgPages == prgPages && newChrPages == chrPages) return;
  console.printLine();
  console.printLine("Truncating...");
  rewriteImage(session, h.trainer, newPrgPages, newChrPages, false);
  console.print(session.fileNamePart);
  console.printLine(" succesfully truncated!");
}

}  // namespace quarvo

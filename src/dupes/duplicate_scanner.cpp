#include "dupes/duplicate_scanner.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <cstring>
#include <string>

#include "base/block_size.h"
#include "base/number_text.h"
#include "ui/image_rewrite.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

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

// Asks whether to cut an area with repeats, unless told to cut without asking.
bool truncationWanted(const CommandContext& context, std::string_view opening, int sets, std::string_view area) {
  if (context.options.cutWithoutAsking) return true;
  const std::string pages = std::string(area) + " pages";
  context.dialog.show(std::string(opening) + numberText(sets) + " sets of identical " + pages +
                      ",`0you can probably safely truncate them.`0'FTruncate the " + pages + "`1");
  return context.dialog.askYesNo() == 'y';
}

// The whole pages of an area of `bytes`; nothing for a size that is no whole
// number of pages (a NES 2.0 size in exponent form).
std::optional<int> wholePages(std::uint64_t bytes, std::uint64_t pageSize) {
  if (bytes % pageSize != 0 || bytes / pageSize > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
  return static_cast<int>(bytes / pageSize);
}

// Compares an area and prints its progress lines; the number of identical sets.
int scanArea(const CommandContext& context, std::uint64_t start, std::uint64_t pageSize, int pages,
             std::string_view label) {
  const IdenticalSets found = countIdenticalSets(*context.file.image, start, pageSize, pages);
  for (int n : found.comparedPages) printProgressLine(context.console(), label, n);
  return found.sets;
}

}  // namespace

IdenticalSets countIdenticalSets(RomImage& image, std::uint64_t areaStart, std::uint64_t pageSize, int pageCount) {
  std::vector<std::uint8_t> first(kBlockSize);
  std::vector<std::uint8_t> second(kBlockSize);
  IdenticalSets found;
  for (int n = pageCount; n >= 2; n = roundHalfToEven(n, 2)) {
    found.comparedPages.push_back(n);
    // Whole bytes even for odd n: page sizes are even.
    const std::uint64_t half = std::uint64_t(n) * pageSize / 2;
    if (!sameBytes(image, areaStart, areaStart + half, half, first, second)) break;
    found.sets *= 2;
  }
  return found;
}

Outcome truncateDuplicates(const CommandContext& context) {
  Console& console = context.console();
  const InesHeader& h = context.file.header;
  const HeaderFormat& format = h.formatOrDefault();
  const ImageLayout layout = format.layout(h);
  // The areas in pages, as the layout gives them.
  const std::optional<int> prgPages = wholePages(layout.prgBytes, kPrgPageSize);
  const std::optional<int> chrPages = wholePages(layout.chrBytes, kChrPageSize);
  std::uint64_t newPrgBytes = layout.prgBytes;
  std::uint64_t newChrBytes = layout.chrBytes;

  if (!prgPages) {
    console.printLine("The ROM size is no whole number of pages, so its pages were not compared.");
    console.printLine();
  } else if (const int prgSets = scanArea(context, layout.prgBase(), kPrgPageSize, *prgPages,
                                          "Comparing ROM: Pages 0 -");
             prgSets == 1) {
    console.printLine("No duplicate ROM pages were found.");
    console.printLine();
  } else if (truncationWanted(context, "'CThere are", prgSets, "ROM")) {
    newPrgBytes = std::uint64_t{kPrgPageSize} * static_cast<std::uint64_t>(roundHalfToEven(*prgPages, prgSets));
  }

  if (layout.chrBytes != 0) {
    if (!chrPages) {
      console.printLine("The VROM size is no whole number of pages, so its pages were not compared.");
    } else if (const int chrSets = scanArea(context, layout.chrBase(), kChrPageSize, *chrPages,
                                            "Comparing VROM: Pages 0 -");
               chrSets == 1) {
      console.printLine("No duplicate VROM pages were found.");
    } else if (truncationWanted(context, "'CThere are ", chrSets, "VROM")) {
      newChrBytes = std::uint64_t{kChrPageSize} * static_cast<std::uint64_t>(roundHalfToEven(*chrPages, chrSets));
    }
  }

  if (newPrgBytes == layout.prgBytes && newChrBytes == layout.chrBytes) return result::kOk;
  console.printLine();
  console.printLine("Truncating...");
  const InesHeader cut = format.withSizes(h, layout.trainer, newPrgBytes, newChrBytes);
  if (const auto refused = rewriteOrRefuse(context, cut, RewriteOptions{.withBackup = !context.options.noBackup})) {
    return *refused;
  }
  console.print(context.file.fileNamePart);
  console.printLine(" succesfully truncated!");
  return result::kOk;
}

}  // namespace quarvo

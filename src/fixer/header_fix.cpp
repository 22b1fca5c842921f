/*
 * Works out the header and the stretch of data an image should end up with, without touching the
 * image itself. A plan starts from the reference's header or keeps the image's own, fits it to the
 * header choice, and only then measures the file's length against the game's data. Turning a
 * header into the old format first gathers everything that format cannot hold, and gives nothing
 * if there is any such thing. Two helpers carry headers to hex text and back.
 */
#include "fixer/header_fix.h"

#include <algorithm>

#include "base/number_text.h"
#include "image/header_format.h"

namespace quarvo {
namespace {

constexpr int kOldLargestPages = 255;
constexpr int kOldLargestMapper = 255;

bool hasSignature(const HeaderBytes& bytes) {
  return std::equal(kInesSignature.begin(), kInesSignature.end(), bytes.begin());
}


// "PRG 4097 bytes" when an area is no whole number of pages the old format can count.
void checkArea(const char* label, std::uint64_t bytes, std::uint64_t pageSize, std::vector<std::string>& cannot) {
  // An area of zero bytes passes, and so does one of exactly 255 pages; 256 pages are refused
  // although they are whole.
  if (bytes % pageSize == 0 && bytes / pageSize <= kOldLargestPages) return;
  cannot.push_back(std::string(label) + " " + sizeText(bytes, "k", " bytes"));
}

std::string cannotText(const std::vector<std::string>& cannot) {
  std::string text = "cannot be written in the old format: ";
  for (std::size_t i = 0; i < cannot.size(); ++i) text += (i ? ", " : "") + cannot[i];
  return text;
}

}  // namespace

// Each check adds its own entry instead of returning at once, so that the caller can name every
// obstacle in one message. `cannot` must come in empty: an entry already there makes the result
// nothing, however plain the header.
std::optional<HeaderBytes> inOldFormat(const InesHeader& header, std::vector<std::string>& cannot) {
  const ImageLayout layout = header.formatOrDefault().layout(header);
  if (header.mapper > kOldLargestMapper) cannot.push_back("mapper " + std::to_string(header.mapper));
  checkArea("PRG", layout.prgBytes, kPrgPageSize, cannot);
  checkArea("CHR", layout.chrBytes, kChrPageSize, cannot);
  if (header.hardwareType == console_type::kPlayChoice) cannot.push_back("PlayChoice-10");
  if (header.hardwareType > console_type::kPlayChoice) {
    cannot.push_back("console type " + std::to_string(header.hardwareType));
  }
  if (header.miscRoms > 0) cannot.push_back("misc ROMs " + std::to_string(header.miscRoms));
  if (!cannot.empty()) return std::nullopt;
  HeaderBytes blank{};
  std::copy(kInesSignature.begin(), kInesSignature.end(), blank.begin());
  // Fields not copied below keep what a header of zeros after the signature decodes to, so nothing
  // of the newer format is carried over.
  InesHeader old = inesFormat().decode(blank);
  // checkArea let through only whole pages, at most 255 of them, so neither the division nor the
  // cast loses anything.
  old.prgPages = static_cast<int>(layout.prgBytes / kPrgPageSize);
  old.chrPages = static_cast<int>(layout.chrBytes / kChrPageSize);
  old.mirroring = header.mirroring;
  old.battery = header.battery;
  old.trainer = header.trainer;
  old.fourScreen = header.fourScreen;
  old.hardwareType = header.hardwareType;
  old.mapper = header.mapper;
  return inesFormat().encode(old);
}

FixPlan planFix(const HeaderBytes& firstBytes, std::uint64_t length, const ImageReference& reference,
                HeaderChoice choice) {
  FixPlan plan;
  plan.oldHeader = firstBytes;
  if (!reference.known) return plan;
  const bool headerless = reference.headerless || !hasSignature(firstBytes);
  const bool imageIsNes2 = !headerless && &formatOf(firstBytes, length) == &nes2Format();

  HeaderBytes target = reference.header;
  // Facts that may change only old-format headers leave a NES 2.0 header as
  // it is, unless it is to become an old-format one.
  if (imageIsNes2 && !reference.mayChangeNes2 && choice != HeaderChoice::kOldFormatOnly) target = firstBytes;
  // Where the game's data ends in the file as it stands. With 40960 bytes of data that is 40976
  // behind a 16-byte header, so a file of 41000 bytes loses 24; without a header it is 40960.
  const std::uint64_t dataEnd = (headerless ? 0 : kHeaderSize) + reference.dataBytes;
  // The new image is the header and the game's data.
  const auto isNes2 = [&](const HeaderBytes& header) {
    return &formatOf(header, kHeaderSize + reference.dataBytes) == &nes2Format();
  };
  if (choice == HeaderChoice::kOldFormatOnly && isNes2(target)) {
    std::vector<std::string> cannot;
    const auto old = inOldFormat(nes2Format().decode(target), cannot);
    if (!old) {
      plan.result = FixPlan::Result::kFailed;
      plan.reason = cannotText(cannot);
      return plan;
    }
    target = *old;
  }
  if (choice == HeaderChoice::kNes2Plain && isNes2(target)) target[14] = target[15] = 0;

  // This has to come before the subtraction for cutBytes: both numbers are unsigned, and a short
  // file would wrap round to a huge cut.
  if (length < dataEnd) {
    plan.result = FixPlan::Result::kFailed;
    plan.reason = "shorter than the game (" + std::to_string(dataEnd - length) + " bytes missing)";
    return plan;
  }
  plan.newHeader = target;
  plan.headerAdded = headerless;
  plan.keepFrom = headerless ? 0 : kHeaderSize;
  plan.keepBytes = reference.dataBytes;
  plan.cutBytes = length - dataEnd;
  // Equal headers alone are not enough: a file with extra bytes after the game may keep its header
  // and still need the cut.
  const bool same = !plan.rebuilds() && target == firstBytes;
  plan.result = same ? FixPlan::Result::kOk : FixPlan::Result::kFixed;
  return plan;
}

std::string headerHex(const HeaderBytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::optional<HeaderBytes> headerFromHex(std::string_view hex) {
  if (hex.size() != 2 * kHeaderSize) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  HeaderBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = digit(hex[2 * i]);
    const int low = digit(hex[2 * i + 1]);
    // A bad digit is -1 and must be caught before the shift. '4' and 'e' give 4 << 4 | 14, which
    // is 0x4E.
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

}  // namespace quarvo

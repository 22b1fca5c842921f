#pragma once
// What a fix does to one image, decided from its first bytes, its length and
// what the databases say it should be; nothing here reads or writes a file.
//
// The header written is the one the databases give, unless they may not
// change the image's header (the facts of NstDatabase on a NES 2.0 header:
// the header stays). For a device that reads only the old format the header
// is turned into one of the old format, when the old format can hold it;
// for a device that refuses NES 2.0 headers with bytes 14 and 15 set, those
// bytes are cleared. The data after the game's last byte is cut off, and a
// headerless dump gets its header in front of its data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "identity/image_references.h"
#include "image/ines_header.h"

namespace quarvo {

enum class HeaderChoice {
  kAsGiven,        // NES 2.0 where the databases give it, else the old format's facts
  kOldFormatOnly,  // every header in the old format
  kNes2Plain,      // any NES 2.0 header with bytes 14 and 15 zero
};

struct FixPlan {
  enum class Result { kOk, kFixed, kUnknown, kFailed };
  Result result = Result::kUnknown;
  HeaderBytes oldHeader{};  // the file's first 16 bytes (zeros past its end)
  HeaderBytes newHeader{};
  // The new image: newHeader, then `keepBytes` of the file from `keepFrom`.
  std::uint64_t keepFrom = kHeaderSize;
  std::uint64_t keepBytes = 0;
  std::uint64_t cutBytes = 0;  // bytes of the file that the new image leaves out
  bool headerAdded = false;
  std::string reason;  // why it failed

  // The file must be written anew (a cut, a header added); else the 16
  // header bytes are all that changes.
  bool rebuilds() const { return headerAdded || cutBytes > 0; }
};

// The plan for a file that begins with `firstBytes` and is `length` bytes
// long, given what the databases answered.
FixPlan planFix(const HeaderBytes& firstBytes, std::uint64_t length, const ImageReference& reference,
                HeaderChoice choice);

// The header in the old format: the fields the old format has (sizes in
// whole pages, mapper, mirroring, battery, trainer, four-screen, VS), every
// other bit zero. Nothing, and in `cannot` each thing it cannot hold
// ("mapper 547", "PRG 4097 bytes", "PlayChoice-10", "misc ROMs 1"), when the
// header needs NES 2.0.
std::optional<HeaderBytes> inOldFormat(const InesHeader& header, std::vector<std::string>& cannot);

// 32 upper-case hex digits.
std::string headerHex(const HeaderBytes& bytes);
// The bytes back from 32 hex digits (either case); nothing for any other text.
std::optional<HeaderBytes> headerFromHex(std::string_view hex);

}  // namespace quarvo

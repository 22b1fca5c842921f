/*
 * Turns fix records into lines of text and back, and appends lines to a log file. Writing and
 * parsing share the same literal pieces and field order, so a change to one side needs the same
 * change in the other. Paths are escaped on the way out and unescaped on the way in. The log opens
 * its file at the first write and keeps the end offset itself, so each line lands right behind the
 * one before; a line is meant to be on the disk only after the flush that follows it.
 */
#include "fixer/fix_log.h"

#include <cstdio>
#include <vector>

#include "base/program_name.h"
#include "fixer/header_fix.h"

namespace quarvo {
namespace {

constexpr std::string_view kFixed = "fixed ";
constexpr std::string_view kArrow = " -> ";
constexpr std::string_view kCut = "cut ";
constexpr std::string_view kBytes = " bytes";
constexpr std::string_view kHeaderAdded = "header added";
constexpr std::string_view kNoBackup = "no backup";
constexpr std::size_t kHexDigits = 2 * kHeaderSize;
constexpr std::size_t kDateLength = 19;  // "2024-05-04 13:22:10"

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// What follows the path: the two headers and the changes.
std::string detailsOf(const FixRecord& record) {
  std::string text = ": " + headerHex(record.oldHeader) + std::string(kArrow) + headerHex(record.newHeader);
  if (record.cutBytes > 0) text += ", " + std::string(kCut) + std::to_string(record.cutBytes) + std::string(kBytes);
  if (record.headerAdded) text += ", " + std::string(kHeaderAdded);
  // Only a rebuilt file can carry this mark. A record of a header change alone with backup false
  // therefore reads back with backup true.
  if (record.rebuilt() && !record.backup) text += ", " + std::string(kNoBackup);
  return text;
}

std::optional<std::uint64_t> numberOf(std::string_view digits) {
  // Nineteen digits cannot overflow: the largest such number, 9999999999999999999, is below 2^64.
  // A number of twenty digits is refused even if it would fit.
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The headers and changes after a path, into `record`; false when the text is not that.
bool parseDetails(std::string_view text, FixRecord& record) {
  // Checked first because substr throws when it starts past the end. Two headers of 32 digits and
  // the arrow of 4 make 68 characters at least.
  if (text.size() < 2 * kHexDigits + kArrow.size()) return false;
  const auto oldHeader = headerFromHex(text.substr(0, kHexDigits));
  const auto newHeader = headerFromHex(text.substr(kHexDigits + kArrow.size(), kHexDigits));
  if (!oldHeader || !newHeader || text.substr(kHexDigits, kArrow.size()) != kArrow) return false;
  record.oldHeader = *oldHeader;
  record.newHeader = *newHeader;
  std::string_view rest = text.substr(2 * kHexDigits + kArrow.size());
  while (!rest.empty()) {
    if (!rest.starts_with(", ")) return false;
    rest.remove_prefix(2);
    // find gives npos for the last change, which min turns into the rest's length. From ", cut
    // 16384 bytes, no backup" the loop takes "cut 16384 bytes", then "no backup"; an unknown
    // change refuses the whole text.
    const std::size_t end = std::min(rest.find(", "), rest.size());
    const std::string_view change = rest.substr(0, end);
    rest.remove_prefix(end);
    if (change == kHeaderAdded) {
      record.headerAdded = true;
    } else if (change == kNoBackup) {
      record.backup = false;
    } else if (change.starts_with(kCut) && change.ends_with(kBytes)) {
      // "cut bytes" passes both tests above with one shared space. The length then wraps around,
      // substr yields "bytes", and numberOf refuses it.
      const auto cut = numberOf(change.substr(kCut.size(), change.size() - kCut.size() - kBytes.size()));
      if (!cut || *cut == 0) return false;
      record.cutBytes = *cut;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<LocalTime> parseDate(std::string_view text) {
  if (text.size() != kDateLength) return std::nullopt;
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    // Only the shape is tested, not the range of a month or an hour. Having digits at each 'd' is
    // what lets field() below use numberOf's result without a check.
    if (kShape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kShape[i]) return std::nullopt;
  }
  const auto field = [&](std::size_t at, std::size_t n) { return static_cast<int>(*numberOf(text.substr(at, n))); };
  return LocalTime{field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)};
}

void appendHex(std::string& out, unsigned char byte) {
  // Four characters, as in \x0A, and the closing null.
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // Tested before the backslash, so a marked backslash comes out as \x5C and not as a folder
    // separator. A mark at the very end has no byte to guard and is handled like other bytes.
    if (c == kLiteralMark && i + 1 < text.size()) {
      // A byte of a name that a path would read otherwise: as \xHH, which
      // reads back as that byte of the name.
      appendHex(out, static_cast<unsigned char>(text[++i]));
    } else if (c == '\\') {
      out.push_back('/');
    } else if (isControl(byte)) {
      appendHex(out, byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string shownPath(std::string_view programPath) { return escaped(programPath); }

std::string hostPathText(std::string_view programPath) { return escaped(programPath); }

std::string programPathFromHost(std::string_view hostText) {
  std::string bytes;
  for (std::size_t i = 0; i < hostText.size(); ++i) {
    const char c = hostText[i];
    // Without two hex digits after it, "\x" is no escape and its backslash is kept. A decoded byte
    // skips the "/" conversion below, so \x2F stays a byte of the name.
    if (c == '\\' && i + 3 < hostText.size() && hostText[i + 1] == 'x') {
      const int high = hexValue(hostText[i + 2]);
      const int low = hexValue(hostText[i + 3]);
      if (high >= 0 && low >= 0) {
        // A byte of a name, behind its mark when a path would read it otherwise.
        const auto byte = static_cast<unsigned char>(high << 4 | low);
        if (needsLiteralMark(byte)) bytes.push_back(kLiteralMark);
        bytes.push_back(static_cast<char>(byte));
        i += 3;
        continue;
      }
    }
    bytes.push_back(c == '/' ? '\\' : c);
  }
  return bytes;
}

std::string fixedLine(const FixRecord& record) {
  return std::string(kFixed) + shownPath(record.path) + detailsOf(record);
}

std::string fixLogLine(const LocalTime& when, const FixRecord& record) {
  char date[32];
  // For values that are not negative, the remainders hold each field to its width, so the date
  // keeps the 19 characters that parseFixLogLine cuts off by position.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d ", when.year % 10000, when.month % 100,
                when.day % 100, when.hour % 100, when.minute % 100, when.second % 100);
  return date + std::string(kFixed) + hostPathText(record.path) + detailsOf(record);
}

std::optional<FixLogEntry> parseFixLogLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < kDateLength + 1) return std::nullopt;
  const auto when = parseDate(line.substr(0, kDateLength));
  if (!when || line[kDateLength] != ' ') return std::nullopt;
  std::string_view rest = line.substr(kDateLength + 1);
  if (!rest.starts_with(kFixed)) return std::nullopt;
  rest.remove_prefix(kFixed.size());
  // The path may hold ": " itself: the details are what follows the last
  // ": " after which they can be read.
  for (std::size_t at = rest.rfind(": "); at != std::string_view::npos && at > 0; at = rest.rfind(": ", at - 1)) {
    // A fresh record for each try, since parseDetails may have filled part of it before it refused
    // the text.
    FixRecord record;
    if (!parseDetails(rest.substr(at + 2), record)) continue;
    record.path = programPathFromHost(rest.substr(0, at));
    return FixLogEntry{*when, std::move(record)};
  }
  return std::nullopt;
}

// An exception must not leave a destructor, so a closing error is dropped here. Whoever needs to
// know of it calls close() first.
FixLog::~FixLog() {
  try {
    close();
  } catch (...) {
  }
}

void FixLog::write(std::string_view line) {
  if (!file_) {
    file_ = fs_.openForBytes(path_);
    end_ = file_->length();
    // A line that a run cut short stays apart from the next one.
    char last = '\n';
    // An empty file has no last byte to read; the preset '\n' then keeps a blank line from being
    // written at its start.
    if (end_ > 0) file_->readAt(end_ - 1, &last, 1);
    if (last != '\n') {
      file_->writeAt(end_, "\n", 1);
      ++end_;
    }
  }
  std::string text(line);
  text.push_back('\n');
  file_->writeAt(end_, text.data(), text.size());
  // Moved on only after the write returned. If the write throws, the next line starts at the same
  // offset and overwrites what was left there.
  end_ += text.size();
}

void FixLog::flush() {
  if (file_) file_->sync();
}

void FixLog::close() {
  if (!file_) return;
  // Taken out of the member first, so the log counts as closed even if closing throws, and the
  // destructor does not try again. A later write() would open the file anew.
  auto closing = std::move(file_);
  closing->close();
}

}  // namespace quarvo

#include "catalogue/rom_info.h"

#include <optional>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "identity/header_differences.h"
#include "identity/identity_text.h"
#include "identity/image_identity.h"
#include "identity/rom_identity.h"
#include "ui/continue_window.h"
#include "ui/header_display.h"
#include "ui/usage.h"

namespace quarvo {
namespace {

constexpr std::size_t kValueColumn = 19;  // where the values of "Database         : " start

// "NES-NTSC, NES-TLROM" on the label's row, then "mapper 4, PRG 256k, CHR
// 128k, vertical, battery" under it, so that neither row wraps.
std::string recordText(const GameRecord& record) {
  std::string text = record.system;
  if (!record.boardType.empty()) text += ", " + record.boardType;
  text += "\n" + std::string(kValueColumn, ' ');
  if (record.mapper) text += "mapper " + std::to_string(*record.mapper) + ", ";
  text += "PRG " + sizeText(record.prgBytes, "k", " bytes");
  text += ", CHR " + sizeText(record.chrBytes, "k", " bytes");
  if (record.mirroring != Mirroring::kUnknown) text += std::string(", ") + mirroringName(record.mirroring);
  if (record.battery) text += ", battery";
  return text;
}

// The database's lines: what it knows, then each difference from the header.
std::vector<std::string> databaseLines(const InesHeader& header, const RomIdentity& identity, bool haveDatabase) {
  const std::string label = "Database         : ";
  if (!haveDatabase) return {label + "no database"};
  if (!identity.record) return {label + "not found"};
  const std::string text = recordText(*identity.record);
  const std::size_t rowEnd = text.find('\n');
  std::vector<std::string> lines = {label + text.substr(0, rowEnd), text.substr(rowEnd + 1)};
  for (const HeaderDifference& difference : differencesFromDatabase(header, *identity.record)) {
    lines.push_back(difference.line());
  }
  return lines;
}

// The last row the lines may use: below them the closing message and the
// pause before the next file still fit the 25 rows (an empty row, the line).
constexpr int kLastRow = ScreenModel::kRows - 2;

int rowsLeft(const Console& console) { return kLastRow - console.screen().cursorRow(); }

// What databases of games and whole headers know of the image, and each
// field in which its header differs from the one they give; nothing when
// only NstDatabase's facts are to be had (its own lines say it).
std::optional<std::vector<std::string>> referenceLines(const CommandContext& context) {
  if (!context.database || !hasReferenceDatabases(*context.database)) return std::nullopt;
  CurrentFile& file = context.file;
  const ImageIdentity identity = identifyImage(*file.image, &file.header, *context.database);
  if (identity.header && !identity.header->whole) return std::nullopt;
  std::vector<std::string> lines = identityLines(identity);
  if (identity.header) {
    for (const HeaderDifference& difference :
         differencesFromGiven(file.header, decodeGivenHeader(identity.header->bytes))) {
      lines.push_back(difference.line());
    }
  }
  return lines;
}

}  // namespace

Outcome showRomInfo(const CommandContext& context) {
  CurrentFile& file = context.file;
  Console& console = context.console();
  const std::uint64_t length = file.image->length();
  showHeader(console, file.fileNamePart, length, file.header);
  const RomIdentity identity =
      identifyRom(*file.image, file.header, context.database, Need::kAllSums, HealthCheck::kScan);
  std::vector<std::string> sums;
  const std::uint64_t missing = file.header.formatOrDefault().layout(file.header).missingFrom(length);
  if (missing > 0) {
    sums.push_back("Missing bytes    : " + std::to_string(missing) + " (the file is shorter than its header states)");
  }
  sums.push_back("PRG+CHR CRC32    : " + crc32Hex(identity.sums.prgChr.crc32));
  sums.push_back("PRG+CHR SHA-1    : " + sha1Hex(identity.sums.prgChr.sha1));
  sums.push_back("ROM CRC32        : " + crc32Hex(identity.sums.afterHeader.crc32));
  sums.push_back("ROM SHA-1        : " + sha1Hex(identity.sums.afterHeader.sha1));
  const std::vector<std::string> groups[] = {
      sums,
      healthLines(*identity.health),
      referenceLines(context).value_or(databaseLines(file.header, identity, context.database != nullptr)),
  };
  // A group that does not fit the rows left goes on a new screen, after a
  // pause, under the title and the file's line; one longer than a whole
  // screen goes on as many as it needs.
  const auto newScreen = [&]() {
    if (continueWindow(console, context.options.waitForKey, AfterPause::kNextPage)) {
      console.printLine();
      return false;
    }
    console.setColor(kLightGrey, kBlack);
    console.clearScreen();
    console.setColor(kBrightWhite, kBlack);
    printTitle(console);
    showFileLine(console, file.fileNamePart, length);
    return true;
  };
  for (const std::vector<std::string>& group : groups) {
    if (static_cast<int>(group.size()) > rowsLeft(console) && !newScreen()) return result::kAborted;
    for (const std::string& line : group) {
      if (rowsLeft(console) <= 0 && !newScreen()) return result::kAborted;
      console.printLine(line);
    }
  }
  return result::kOk;
}

}  // namespace quarvo

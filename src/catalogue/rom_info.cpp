#include "catalogue/rom_info.h"

#include <optional>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "identity/header_differences.h"
#include "identity/identity_text.h"
#include "identity/image_identity.h"
#include "identity/rom_identity.h"
#include "ui/header_display.h"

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

void showDatabaseLine(Console& console, const InesHeader& header, const RomIdentity& identity, bool haveDatabase) {
  console.print("Database         : ");
  if (!haveDatabase) {
    console.printLine("no database");
    return;
  }
  if (!identity.record) {
    console.printLine("not found");
    return;
  }
  const std::string text = recordText(*identity.record);
  const std::size_t rowEnd = text.find('\n');
  console.printLine(text.substr(0, rowEnd));
  console.printLine(text.substr(rowEnd + 1));
  for (const HeaderDifference& difference : differencesFromDatabase(header, *identity.record)) {
    console.printLine(difference.line());
  }
}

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
  showHeader(console, file.fileNamePart, file.image->length(), file.header);
  const RomIdentity identity =
      identifyRom(*file.image, file.header, context.database, Need::kAllSums, HealthCheck::kScan);
  console.printLine("PRG+CHR CRC32    : " + crc32Hex(identity.sums.prgChr.crc32));
  console.printLine("PRG+CHR SHA-1    : " + sha1Hex(identity.sums.prgChr.sha1));
  console.printLine("ROM CRC32        : " + crc32Hex(identity.sums.afterHeader.crc32));
  console.printLine("ROM SHA-1        : " + sha1Hex(identity.sums.afterHeader.sha1));
  for (const std::string& line : healthLines(*identity.health)) console.printLine(line);
  if (const auto lines = referenceLines(context)) {
    for (const std::string& line : *lines) console.printLine(line);
    return result::kOk;
  }
  showDatabaseLine(console, file.header, identity, context.database != nullptr);
  return result::kOk;
}

}  // namespace quarvo

#include "repair/check_and_repair.h"

#include <algorithm>
#include <string>

#include "identity/database_rights.h"
#include "identity/header_differences.h"
#include "identity/identity_text.h"
#include "identity/image_identity.h"
#include "identity/rom_identity.h"
#include "rebuild/rewriter.h"
#include "ui/header_display.h"
#include "ui/header_editor.h"
#include "ui/image_rewrite.h"

namespace quarvo {
namespace {

// A reserved byte as one CP437 character: control codes would move the cursor.
char shownAs(std::uint8_t byte) { return byte < 0x20 ? '.' : static_cast<char>(byte); }

void showJunk(Console& console, const InesHeader& h) {
  console.printLine();
  console.setColor(kLightRed);
  console.printLine("Reserved space   : ");
  std::string shown;
  for (std::uint8_t byte : h.reservedBytes) shown.push_back(shownAs(byte));
  console.print(Cp437Text{shown});
  console.setColor(kBrightWhite);
  console.printLine();
}

void offerJunkRemoval(const CommandContext& context) {
  const InesHeader& h = context.file.header;
  if (!h.formatOrDefault().hasJunk(h)) return;
  showJunk(context.console(), h);
  context.dialog.show("`0'CThere is junk in the reserved space of the header!`0'FRemove it`1");
  if (context.dialog.askYesNo() == 'y') removeJunk(context);
}

// A file shorter than its header states, where its format's check says so:
// one line, and nothing is offered (there is no footer to cut).
void reportShortFile(const CommandContext& context) {
  const InesHeader& h = context.file.header;
  const HeaderFormat& format = h.formatOrDefault();
  if (!format.reportsShortFile()) return;
  const std::uint64_t missing = format.layout(h).missingFrom(context.file.image->length());
  if (missing == 0) return;
  context.dialog.show("`0'CThis file is " + std::to_string(missing) + " bytes shorter than specified in the header.'F`0");
}

// The file's outcome when the footer was to be cut and could not be.
std::optional<Outcome> offerTruncation(const CommandContext& context) {
  const InesHeader& h = context.file.header;
  const std::uint64_t length = context.file.image->length();
  const std::uint64_t footerStart = h.formatOrDefault().layout(h).footerStart(length);
  if (length <= footerStart) return std::nullopt;
  context.dialog.show("`0'CThis file is " + std::to_string(length - footerStart) +
                      " bytes longer than specified in the header,"
                      "`0possibly this is a Footer you want to keep.`0'FTruncate the file`1");
  if (context.dialog.askYesNo() != 'y') return std::nullopt;
  return rewriteOrRefuse(context, h, RewriteOptions{.withBackup = !context.options.noBackup, .dropFooter = true});
}

// The differences the database finds, each on a line. A database that may
// not change this header shows them as information. Otherwise the question
// follows when there is something it can write; on "y" the fields are
// written into the header in place. Each difference the header cannot hold
// is named, and "fixed" is said only when bytes were written.
void offerDatabaseFix(const CommandContext& context, const GameRecord& record) {
  CurrentFile& file = context.file;
  const std::vector<HeaderDifference> differences = differencesFromDatabase(file.header, record);
  if (differences.empty()) return;
  Console& console = context.console();
  console.printLine();
  console.setColor(kLightRed);
  for (const HeaderDifference& difference : differences) console.printLine(difference.line());
  const HeaderFormat& format = file.header.formatOrDefault();
  if (!mayChangeHeader(record, format)) {
    console.setColor(kBrightWhite);
    console.printLine(std::string(databaseKindName(record.source)) + " does not change a " +
                      std::string(format.name()) + " header; these are for information only.");
    return;
  }
  const auto unwritten = [&] {
    for (const HeaderDifference& difference : differences) {
      if (!difference.writable) {
        console.printLine(difference.label + " " + difference.databaseValue +
                          " does not fit this header, so it was not written.");
      }
    }
  };
  const bool anyWritable = std::ranges::any_of(differences, &HeaderDifference::writable);
  if (!anyWritable) {
    console.setColor(kBrightWhite);
    unwritten();
    return;
  }
  context.dialog.show("'FFix the header from the database`1");
  if (context.dialog.askYesNo() != 'y') return;
  unwritten();
  const InesHeader fixed = withDatabaseFields(file.header, record);
  if (format.encode(fixed) == format.encode(file.header)) {
    console.printLine("Nothing was written: the header already holds what it can of the database's facts.");
    return;
  }
  file.image->writeHeader(fixed);
  file.readHeader();
  console.printLine("The header has been fixed from the database!");
}

// The differences from the header the databases give, each on a line,
// then the question; on "y" the header is written in place.
void offerGivenHeader(const CommandContext& context, const GivenHeader& given) {
  CurrentFile& file = context.file;
  const std::vector<HeaderDifference> differences = differencesFromGiven(file.header, decodeGivenHeader(given.bytes));
  if (differences.empty()) return;
  Console& console = context.console();
  console.printLine();
  console.setColor(kLightRed);
  for (const HeaderDifference& difference : differences) console.printLine(difference.line());
  context.dialog.show("'FFix the header from the database`1");
  if (context.dialog.askYesNo() != 'y') return;
  file.image->writeHeaderBytes(given.bytes);
  file.readHeader();
  console.printLine("The header has been fixed from the database!");
}

// The header of databases that give whole ones, when they know the image.
std::optional<GivenHeader> wholeGivenHeader(const CommandContext& context) {
  if (!context.database || !hasReferenceDatabases(*context.database)) return std::nullopt;
  const ImageIdentity identity = identifyImage(*context.file.image, &context.file.header, *context.database);
  if (!identity.header || !identity.header->whole) return std::nullopt;
  return identity.header;
}

std::string hexBytes(const HeaderBytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace

std::optional<Outcome> offerHeaderForData(const CommandContext& context) {
  // With NstDatabase alone such a file is what it always was: no valid header.
  if (!context.database || !hasReferenceDatabases(*context.database)) return std::nullopt;
  CurrentFile& file = context.file;
  const ImageIdentity identity = identifyImage(*file.image, nullptr, *context.database);
  if (!identity.header) return std::nullopt;
  const GivenHeader& given = *identity.header;
  Console& console = context.console();
  const std::uint64_t length = file.image->length();
  showFileLine(console, file.fileNamePart, length);
  console.printLine("This file has no header, and a game database knows its data:");
  for (const std::string& line : identityLines(identity)) console.printLine(line);
  console.printLine("Header           : " + hexBytes(given.bytes));
  context.dialog.show("'FAdd the header from the database`1");
  if (context.dialog.askYesNo() != 'y') return result::kNoValidHeader;
  const auto refusal =
      rebuildWithHeader(context.fs, file, given.bytes, 0, length, !context.options.noBackup);
  if (refusal) {
    console.printLine(refusal->message);
    return result::kAborted;
  }
  file.readHeader();
  console.printLine("The header has been added!");
  return result::kOk;
}

void removeJunk(const CommandContext& context) {
  CurrentFile& file = context.file;
  const HeaderFormat& format = file.header.formatOrDefault();
  const HeaderBytes clean = format.withoutJunk(file.header.bytes);
  file.image->writeHeaderBytes(clean);
  Console& console = context.console();
  console.printLine();
  console.printLine("The junk has been removed!");
  if (format.mapperDoubtful(file.header)) {
    context.dialog.show("'CHowever, the Mapper-type may be incorrect.`0'FChange it`1");
    if (context.dialog.askYesNo() == 'y') file.image->writeHeaderBytes(format.withoutDoubtfulMapper(clean));
  }
  file.readHeader();
}

Outcome checkAndRepair(const CommandContext& context) {
  CurrentFile& file = context.file;
  showHeader(context.console(), file.fileNamePart, file.image->length(), file.header);
  reportShortFile(context);
  offerJunkRemoval(context);
  if (const auto given = wholeGivenHeader(context)) {
    // The databases' header comes first: its sizes say where a footer begins.
    offerGivenHeader(context, *given);
    if (const auto refused = offerTruncation(context)) return *refused;
    if (context.options.skipEditQuestion) return result::kOk;
    return offerHeaderEdit(context);
  }
  std::optional<GameRecord> record;
  if (context.database) record = identifyRom(*file.image, file.header, context.database, Need::kRecord).record;
  // Data the header does not count is no footer: the sizes are fixed first.
  const bool fixSizesFirst = record && databaseEnlargesData(file.header, *record);
  if (fixSizesFirst) offerDatabaseFix(context, *record);
  if (const auto refused = offerTruncation(context)) return *refused;
  if (record && !fixSizesFirst) offerDatabaseFix(context, *record);
  if (context.options.skipEditQuestion) return result::kOk;
  return offerHeaderEdit(context);
}

}  // namespace quarvo

#include "catalogue/collection_listing.h"

#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "identity/database_rights.h"
#include "image/header_format.h"

namespace quarvo {
namespace {

char mirroringLetter(const InesHeader& h) {
  if (h.fourScreen) return '4';
  return h.mirroring ? 'V' : 'H';
}

// With the submapper where the format has one: "4.1".
std::string mapperText(const InesHeader& h) {
  if (!findField(h.formatOrDefault(), FieldId::kSubmapper)) return std::to_string(h.mapper);
  return std::to_string(h.mapper) + "." + std::to_string(h.submapper);
}

// The header's layout, with the sizes the database gives when they are larger:
// the bytes beyond the header's sizes are then data, not a footer.
// Only a database that may change the header counts here.
ImageLayout dataLayout(const InesHeader& h, const std::optional<GameRecord>& record) {
  ImageLayout layout = h.formatOrDefault().layout(h);
  if (record && mayChangeHeader(*record, h.formatOrDefault()) && databaseEnlargesData(h, *record)) {
    layout.prgBytes = std::max(layout.prgBytes, record->prgBytes);
    layout.chrBytes = std::max(layout.chrBytes, record->chrBytes);
  }
  return layout;
}

}  // namespace

std::string imageState(const InesHeader& header, std::uint64_t length, const std::optional<GameRecord>& record,
                       const std::optional<DumpHealth>& health) {
  std::string state;
  const auto add = [&state](const std::string& mend) { state += (state.empty() ? "" : ",") + mend; };
  if (header.formatOrDefault().hasJunk(header)) add("junk");
  const std::uint64_t footerStart = dataLayout(header, record).footerStart(length);
  if (length > footerStart) add("footer:" + std::to_string(length - footerStart));
  const std::uint64_t missing = header.formatOrDefault().layout(header).missingFrom(length);
  if (missing > 0) add("short:" + std::to_string(missing));
  if (record && !differencesFromDatabase(header, *record).empty()) {
    add(mayChangeHeader(*record, header.formatOrDefault()) ? std::string("database")
                                                                  : std::string(differsState(*record)));
  }
  if (health) {
    for (const std::string& finding : healthStates(*health)) add(finding);
  }
  return state.empty() ? "ok" : state;
}

std::string referenceState(const InesHeader& header, std::uint64_t length, const ImageIdentity& identity) {
  std::string state;
  const auto add = [&state](const std::string& word) { state += (state.empty() ? "" : ",") + word; };
  const std::optional<GivenHeader>& given = identity.header;
  std::uint64_t footerStart = header.formatOrDefault().layout(header).footerStart(length);
  if (identity.found.matches.empty()) {
    add("unknown");
  } else if (!given) {
    add("ok");  // known, with no header to hold against the image's
  } else if (given->whole) {
    const bool same = given->bytes == header.bytes;
    add(!same ? "database" : identity.found.verified() ? "verified" : "ok");
    // What follows the game's data is no part of it.
    footerStart = std::min(length, kHeaderSize + given->dataBytes);
  } else {
    const std::optional<GameRecord> record = *given->record;
    const bool differs = !differencesFromDatabase(header, *record).empty();
    add(!differs                                          ? std::string("ok")
        : mayChangeHeader(*record, header.formatOrDefault()) ? std::string("database")
                                                             : std::string(differsState(*record)));
    footerStart = dataLayout(header, record).footerStart(length);
  }
  if (header.formatOrDefault().hasJunk(header)) add("junk");
  if (length > footerStart) add("footer:" + std::to_string(length - footerStart));
  const std::uint64_t missing = header.formatOrDefault().layout(header).missingFrom(length);
  if (missing > 0) add("short:" + std::to_string(missing));
  if (identity.health) {
    for (const std::string& finding : healthStates(*identity.health)) add(finding);
  }
  return state;
}

std::string listingLine(const InesHeader& header, std::uint64_t length, const RomIdentity& identity,
                        std::string_view name) {
  return listingLine(header, identity.sums.prgChr.crc32, imageState(header, length, identity.record, identity.health),
                     name);
}

std::string listingLine(const InesHeader& header, std::uint32_t prgChrCrc32, const std::string& state,
                        std::string_view name) {
  const ImageLayout layout = header.formatOrDefault().layout(header);
  std::string line = padded(std::string(header.formatOrDefault().name()), 7) + " ";
  line += padded(mapperText(header), 7) + " ";
  line += padded(sizeText(layout.prgBytes, "k", ""), 6, true) + " ";
  line += padded(sizeText(layout.chrBytes, "k", ""), 6, true) + " ";
  line += mirroringLetter(header);
  line += header.battery ? " B" : " -";
  line += layout.trainer ? " T " : " - ";
  line += crc32Hex(prgChrCrc32) + " ";
  line += state + " ";
  line += name;
  return line;
}

namespace {

// The game's name as its column shows it.
std::string gameColumn(const ImageIdentity& identity) {
  const DatabaseMatch* named = identity.found.named();
  return named ? "\"" + named->record->name + "\"" : "-";
}

Outcome listWithReferences(const CommandContext& context) {
  CurrentFile& file = context.file;
  const ImageIdentity identity =
      identifyImage(*file.image, &file.header, *context.database, HealthCheck::kScan);
  const std::uint64_t length = file.image->length();
  const std::string& name = file.listedName.empty() ? file.fileNamePart : file.listedName;
  const std::string state = referenceState(file.header, length, identity);
  const std::uint32_t crc = identity.sums.prgChr.empty() ? 0 : identity.sums.prgChr.front().crc32;
  context.console().printLine(listingLine(file.header, crc, state, gameColumn(identity) + " " + name));
  return state == "ok" || state == "verified" ? result::kOk : result::kNeedsMending;
}

}  // namespace

Outcome listImage(const CommandContext& context) {
  if (context.database && hasReferenceDatabases(*context.database)) return listWithReferences(context);
  CurrentFile& file = context.file;
  const RomIdentity identity =
      identifyRom(*file.image, file.header, context.database, Need::kRecord, HealthCheck::kScan);
  const std::uint64_t length = file.image->length();
  const std::string& name = file.listedName.empty() ? file.fileNamePart : file.listedName;
  const std::string line = listingLine(file.header, length, identity, name);
  context.console().printLine(line);
  const std::string state = imageState(file.header, length, identity.record, identity.health);
  return state == "ok" ? result::kOk : result::kNeedsMending;
}

}  // namespace quarvo

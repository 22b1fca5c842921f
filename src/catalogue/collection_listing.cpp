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

std::string listingLine(const InesHeader& header, std::uint64_t length, const RomIdentity& identity,
                        std::string_view name) {
  const ImageLayout layout = header.formatOrDefault().layout(header);
  std::string line = padded(std::string(header.formatOrDefault().name()), 7) + " ";
  line += padded(mapperText(header), 7) + " ";
  line += padded(sizeText(layout.prgBytes, "k", ""), 6, true) + " ";
  line += padded(sizeText(layout.chrBytes, "k", ""), 6, true) + " ";
  line += mirroringLetter(header);
  line += header.battery ? " B" : " -";
  line += layout.trainer ? " T " : " - ";
  line += crc32Hex(identity.sums.prgChr.crc32) + " ";
  line += imageState(header, length, identity.record, identity.health) + " ";
  line += name;
  return line;
}

Outcome listImage(const CommandContext& context) {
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

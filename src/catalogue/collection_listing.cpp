#include "catalogue/collection_listing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "base/number_text.h"
#include "base/text.h"
#include "host/found_path.h"
#include "identity/database_rights.h"
#include "image/header_format.h"

namespace quarvo {
namespace {

// The format as one word, so that the columns never shift between formats.
std::string formatWord(const InesHeader& h) {
  const std::string_view name = h.formatOrDefault().name();
  if (name == "NES 2.0") return "NES2";
  std::string word(name);
  std::erase(word, ' ');
  return word;
}

char mirroringLetter(const InesHeader& h) {
  if (h.fourScreen) return '4';
  return h.mirroring ? 'V' : 'H';
}

bool hasSubmapper(const InesHeader& h) { return findField(h.formatOrDefault(), FieldId::kSubmapper) != nullptr; }

// With the submapper where the format has one: "4.1".
std::string mapperText(const InesHeader& h) {
  if (!hasSubmapper(h)) return std::to_string(h.mapper);
  return std::to_string(h.mapper) + "." + std::to_string(h.submapper);
}

ImageLayout layoutOf(const ListedImage& image) { return image.header.formatOrDefault().layout(image.header); }

// The columns of a row before its path, one blank after each. A new column
// is one row here (and its field in listingJson).
struct ListingColumn {
  std::size_t width;  // padded to at least this
  bool right;         // padded on the left
  std::string (*text)(const ListedImage& image);
};

constexpr ListingColumn kColumns[] = {
    {7, false, [](const ListedImage& i) { return formatWord(i.header); }},
    {7, false, [](const ListedImage& i) { return mapperText(i.header); }},
    {6, true, [](const ListedImage& i) { return sizeText(layoutOf(i).prgBytes, "k", ""); }},
    {6, true, [](const ListedImage& i) { return sizeText(layoutOf(i).chrBytes, "k", ""); }},
    {1, false, [](const ListedImage& i) { return std::string(1, mirroringLetter(i.header)); }},
    {1, false, [](const ListedImage& i) { return std::string(i.header.battery ? "B" : "-"); }},
    {1, false, [](const ListedImage& i) { return std::string(layoutOf(i).trainer ? "T" : "-"); }},
    {8, false, [](const ListedImage& i) { return crc32Hex(i.identity.sums.prgChr.crc32); }},
    {0, false, [](const ListedImage& i) { return i.state; }},
};

// The key of each header field in the JSON object.
struct FieldKey {
  FieldId id;
  const char* key;
};

constexpr FieldKey kFieldKeys[] = {
    {FieldId::kPrgPages, "prg_size_field"}, {FieldId::kChrPages, "chr_size_field"},
    {FieldId::kTrainer, "trainer"},         {FieldId::kBattery, "battery"},
    {FieldId::kMirroring, "mirroring"},     {FieldId::kFourScreen, "four_screen"},
    {FieldId::kConsoleType, "console_type"}, {FieldId::kMapper, "mapper"},
    {FieldId::kSubmapper, "submapper"},     {FieldId::kTiming, "timing"},
    {FieldId::kMiscRoms, "misc_roms"},      {FieldId::kExpansion, "expansion"},
    {FieldId::kPrgRam, "prg_ram_shift"},    {FieldId::kPrgNvram, "prg_nvram_shift"},
    {FieldId::kChrRam, "chr_ram_shift"},    {FieldId::kChrNvram, "chr_nvram_shift"},
    {FieldId::kVsPpu, "vs_ppu"},            {FieldId::kVsHardware, "vs_hardware"},
};

const char* fieldKey(FieldId id) {
  for (const FieldKey& entry : kFieldKeys) {
    if (entry.id == id) return entry.key;
  }
  return "field";
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return hex;
}

nlohmann::ordered_json sumsJson(const Checksum& sum) {
  nlohmann::ordered_json sums = {{"crc32", crc32Hex(sum.crc32)}, {"bytes", sum.bytes}};
  if (sum.sha1 != Sha1Digest{}) sums["sha1"] = sha1Hex(sum.sha1);
  return sums;
}

std::vector<std::string> stateList(const std::string& state) {
  std::vector<std::string> states;
  for (std::size_t at = 0; at <= state.size();) {
    const std::size_t end = std::min(state.find(',', at), state.size());
    states.push_back(state.substr(at, end - at));
    at = end + 1;
  }
  return states;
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

bool isGoodState(std::string_view state) { return state == "ok" || state == "verified"; }

std::string listingLine(const ListedImage& image) {
  std::string line;
  for (const ListingColumn& column : kColumns) line += padded(column.text(image), column.width, column.right) + " ";
  line += image.path;
  return line;
}

std::string listingJson(const ListedImage& image) {
  const InesHeader& h = image.header;
  const ImageLayout layout = layoutOf(image);
  nlohmann::ordered_json row;
  row["path"] = std::string(image.path);
  if (!isValidUtf8(image.path)) {
    row["path_bytes"] = hexBytes(reinterpret_cast<const std::uint8_t*>(image.path.data()), image.path.size());
  }
  row["format"] = formatWord(h);
  row["mapper"] = h.mapper;
  if (hasSubmapper(h)) row["submapper"] = h.submapper;
  row["mirroring"] = std::string(1, mirroringLetter(h));
  row["battery"] = h.battery != 0;
  row["trainer"] = layout.trainer;
  row["prg_bytes"] = layout.prgBytes;
  row["chr_bytes"] = layout.chrBytes;
  row["file_bytes"] = image.length;
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const HeaderField& field : h.formatOrDefault().fields()) fields[fieldKey(field.id)] = h.*field.value;
  row["header"] = std::move(fields);
  row["header_bytes"] = hexBytes(h.bytes.data(), h.bytes.size());
  row["prg_chr"] = sumsJson(image.identity.sums.prgChr);
  row["rom"] = sumsJson(image.identity.sums.afterHeader);
  row["state"] = image.state;
  row["states"] = stateList(image.state);
  if (const auto& record = image.identity.record) {
    row["database"] = databaseKindName(record->source);
    if (!record->name.empty()) row["game"] = record->name;
  }
  // A path that is not UTF-8 goes out with U+FFFD for its stray bytes; its
  // bytes are in path_bytes.
  return row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Outcome listImage(const CommandContext& context) {
  CurrentFile& file = context.file;
  const SwitchOptions& options = context.options;
  const RomIdentity identity = identifyRom(*file.image, file.header, context.database,
                                           options.jsonLines ? Need::kAllSums : Need::kRecord, HealthCheck::kScan);
  const std::string path = foundPath(context.fs, file.directoryPart, file.fileNamePart, file.listedName);
  const ListedImage image{file.header, file.image->length(), identity,
                          imageState(file.header, file.image->length(), identity.record, identity.health), path};
  std::string row = options.jsonLines ? listingJson(image) : listingLine(image);
  row.push_back(options.nulEndsLines ? '\0' : '\n');
  context.streams.out(row);
  return isGoodState(image.state) ? result::kOk : result::kNeedsMending;
}

}  // namespace quarvo

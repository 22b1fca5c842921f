/*
 * Turns one open image into a row of output and a result code. listImage takes one of two paths:
 * with reference databases the state comes from identifyImage and referenceState, otherwise from
 * identifyRom and imageState. Both paths fill a ListedImage, which writeRow turns into columns
 * through kColumns or into a JSON object. The state string is more than text for the row:
 * isGoodState reads it back to choose the result, so a changed word there can change what the
 * command returns.
 */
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
  // Dropping the blank alone would give "NES2.0", so this name has a word of its own.
  if (name == "NES 2.0") return "NES2";
  std::string word(name);
  std::erase(word, ' ');
  return word;
}

char mirroringLetter(const InesHeader& h) {
  // Four-screen is tested first, so it hides whatever the mirroring field holds.
  if (h.fourScreen) return '4';
  return h.mirroring ? 'V' : 'H';
}

// Asks the format's field table, not the value, so a submapper of 0 still shows, as in "4.0".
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
  // The column's text, or nothing when the row has no such column.
  std::optional<std::string> (*text)(const ListedImage& image);
};

// The game's column: its name in double quotes, "-" when none is known.
std::optional<std::string> gameText(const ListedImage& i) {
  // Two kinds of absence: without gameColumn the row has no such column, with it an image without
  // a name still fills the place with "-".
  if (!i.gameColumn) return std::nullopt;
  return i.game ? "\"" + *i.game + "\"" : std::string("-");
}

// The order here is the order in the row. The lambdas capture nothing, so they convert to the
// plain function pointers that ListingColumn holds. State and game have width 0 because their
// lengths vary too much to pad. The sizes pass an empty byte suffix: 262144 bytes show as "256k",
// 1000 as "1000".
constexpr ListingColumn kColumns[] = {
    {7, false, [](const ListedImage& i) -> std::optional<std::string> { return formatWord(i.header); }},
    {7, false, [](const ListedImage& i) -> std::optional<std::string> { return mapperText(i.header); }},
    {6, true, [](const ListedImage& i) -> std::optional<std::string> { return sizeText(layoutOf(i).prgBytes, "k", ""); }},
    {6, true, [](const ListedImage& i) -> std::optional<std::string> { return sizeText(layoutOf(i).chrBytes, "k", ""); }},
    {1, false, [](const ListedImage& i) -> std::optional<std::string> { return std::string(1, mirroringLetter(i.header)); }},
    {1, false, [](const ListedImage& i) -> std::optional<std::string> { return std::string(i.header.battery ? "B" : "-"); }},
    {1, false, [](const ListedImage& i) -> std::optional<std::string> { return std::string(layoutOf(i).trainer ? "T" : "-"); }},
    {8, false, [](const ListedImage& i) -> std::optional<std::string> { return crc32Hex(i.prgChr.crc32); }},
    {0, false, [](const ListedImage& i) -> std::optional<std::string> { return i.state; }},
    {0, false, gameText},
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
  // A new header field needs its entry in kFieldKeys. Without one it goes out as "field", and a
  // second such field would overwrite the first in the JSON object.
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

nlohmann::ordered_json sumsJson(const ListedSums& sum) {
  nlohmann::ordered_json sums = {{"crc32", crc32Hex(sum.crc32)}, {"bytes", sum.bytes}};
  if (sum.sha1) sums["sha1"] = sha1Hex(*sum.sha1);
  return sums;
}

ListedSums listed(const Checksum& sum) {
  // A digest equal to a default Sha1Digest counts as not made; the StretchSum overload goes by
  // hasSha1 instead.
  return {sum.crc32, sum.sha1 == Sha1Digest{} ? std::nullopt : std::optional<Sha1Digest>(sum.sha1), sum.bytes};
}

ListedSums listed(const StretchSum& sum) {
  return {sum.crc32, sum.hasSha1 ? std::optional<Sha1Digest>(sum.sha1) : std::nullopt, sum.bytes};
}

std::vector<std::string> stateList(const std::string& state) {
  std::vector<std::string> states;
  // "junk,footer:16" has 14 bytes: the first piece ends at 4, the second runs from 5 to 14, and at
  // = 15 ends the loop. min turns a find without a result into the text's end. With <= an empty
  // state still gives one empty entry.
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
    // Each size is raised by itself and not lowered, so a database that enlarges PRG alone leaves
    // a larger CHR size of the header in place.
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
  // The test keeps the unsigned subtraction from wrapping. A length of 1040 with the footer's
  // start at 1024 gives "footer:16".
  if (length > footerStart) add("footer:" + std::to_string(length - footerStart));
  // Measured by the header's own sizes, not by dataLayout: a file that holds all its header states
  // is not short, even when the database gives larger sizes.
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
  // Each branch of the chain below adds one word first, so the state is not empty at the end and
  // needs no "ok" put in, unlike in imageState.
  std::string state;
  const auto add = [&state](const std::string& word) { state += (state.empty() ? "" : ",") + word; };
  const std::optional<GivenHeader>& given = identity.header;
  // The header's own end of data stands unless a given header, whole or from a record, replaces it
  // below.
  std::uint64_t footerStart = header.formatOrDefault().layout(header).footerStart(length);
  if (identity.found.matches.empty()) {
    add("unknown");
  } else if (!given) {
    add("ok");  // known, with no header to hold against the image's
  } else if (given->whole) {
    const bool same = given->bytes == header.bytes;
    // All header bytes must match before "verified" is possible; one differing byte makes it
    // "database", even for a verified match.
    add(!same ? "database" : identity.found.verified() ? "verified" : "ok");
    // What follows the game's data is no part of it.
    footerStart = std::min(length, kHeaderSize + given->dataBytes);
  } else {
    // A given header that is not whole must carry a record, as it is dereferenced here without a
    // test.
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


// Compares the whole string: "ok,footer:16" begins with "ok" but is not good.
bool isGoodState(std::string_view state) { return state == "ok" || state == "verified"; }

std::string listingLine(const ListedImage& image) {
  std::string line;
  for (const ListingColumn& column : kColumns) {
    // A column without text drops out together with its blank, so the path moves up to the state.
    if (const std::optional<std::string> text = column.text(image)) {
      line += padded(*text, column.width, column.right) + " ";
    }
  }
  // The path comes last and unpadded, so blanks in it shift no column.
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
  // Made an object at once, because a format without fields would otherwise give null instead of
  // {}.
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  for (const HeaderField& field : h.formatOrDefault().fields()) fields[fieldKey(field.id)] = h.*field.value;
  row["header"] = std::move(fields);
  row["header_bytes"] = hexBytes(h.bytes.data(), h.bytes.size());
  row["prg_chr"] = sumsJson(image.prgChr);
  row["rom"] = sumsJson(image.rom);
  row["state"] = image.state;
  row["states"] = stateList(image.state);
  if (!image.database.empty()) row["database"] = image.database;
  if (image.game) row["game"] = *image.game;
  // A path that is not UTF-8 goes out with U+FFFD for its stray bytes; its
  // bytes are in path_bytes.
  return row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// The row of an image, in the form the options ask for, with its end.
void writeRow(const CommandContext& context, const ListedImage& image) {
  const SwitchOptions& options = context.options;
  std::string row = options.jsonLines ? listingJson(image) : listingLine(image);
  // A file name can hold a line end but no NUL, so a NUL separates any two rows without doubt.
  row.push_back(options.nulEndsLines ? '\0' : '\n');
  context.streams.out(row);
}

std::string pathOf(const CommandContext& context) {
  const CurrentFile& file = context.file;
  return foundPath(context.fs, file.directoryPart, file.fileNamePart, file.nameOnDisk());
}

Outcome listWithReferences(const CommandContext& context) {
  CurrentFile& file = context.file;
  const ImageIdentity identity = identifyImage(*file.image, &file.header, *context.database, HealthCheck::kScan);
  // Kept in a local because ListedImage has just a view of the path and a reference to the header:
  // both must outlive the row. A temporary here would leave the view dangling. listImage depends
  // on the same.
  const std::string path = pathOf(context);
  // The final true turns the game's column on, so an image that no database names shows "-".
  ListedImage image{file.header, file.image->length(), referenceState(file.header, file.image->length(), identity),
                    path, {}, {}, {}, {}, true};
  if (context.options.jsonLines) {
    // Every SHA-1 for the JSON row, where the look-up made only those it needed.
    const RomChecksums sums = computeRomChecksums(file.image->file(), file.header.formatOrDefault().layout(file.header));
    image.prgChr = listed(sums.prgChr);
    image.rom = listed(sums.afterHeader);
  } else {
    // The look-up can hold several PRG+CHR sums, and the row takes the first. With none it keeps
    // the default CRC32 of 0.
    if (!identity.sums.prgChr.empty()) image.prgChr = listed(identity.sums.prgChr.front());
    image.rom = listed(identity.sums.rom);
  }
  // The database the header's facts come from, else the first that knows it.
  const DatabaseMatch* known = identity.found.headerSource();
  if (!known && !identity.found.matches.empty()) known = &identity.found.matches.front();
  if (known) image.database = databaseKindName(known->record->source);
  // Chosen apart from the match above, so the name may come from another database than the one the
  // row gives.
  if (const DatabaseMatch* named = identity.found.named()) image.game = named->record->name;
  writeRow(context, image);
  return isGoodState(image.state) ? result::kOk : result::kNeedsMending;
}

}  // namespace

Outcome listImage(const CommandContext& context) {
  // The pointer is tested before it is dereferenced; a run without a database goes on below, where
  // identifyRom is handed the null pointer.
  if (context.database && hasReferenceDatabases(*context.database)) return listWithReferences(context);
  CurrentFile& file = context.file;
  // The column row shows no sum but the CRC32 of PRG+CHR, while the JSON row also gives SHA-1s and
  // the sums of the whole ROM, so it asks for all of them.
  const RomIdentity identity = identifyRom(*file.image, file.header, context.database,
                                           context.options.jsonLines ? Need::kAllSums : Need::kRecord,
                                           HealthCheck::kScan);
  const std::string path = pathOf(context);
  ListedImage image{file.header, file.image->length(),
                    imageState(file.header, file.image->length(), identity.record, identity.health), path,
                    {}, {}, {}, {}, false};
  image.prgChr = listed(identity.sums.prgChr);
  image.rom = listed(identity.sums.afterHeader);
  if (identity.record) {
    image.database = databaseKindName(identity.record->source);
    // The name reaches the JSON row alone, since gameColumn is false here and the column row
    // leaves it out.
    if (!identity.record->name.empty()) image.game = identity.record->name;
  }
  writeRow(context, image);
  // Anything beyond a bare "ok" gives kNeedsMending, a health finding such as "chr-in-prg" too.
  return isGoodState(image.state) ? result::kOk : result::kNeedsMending;
}

}  // namespace quarvo

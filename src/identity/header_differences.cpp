#include "identity/header_differences.h"

#include <limits>
#include <string>
#include <string_view>

#include "base/number_text.h"

namespace quarvo {

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.remove_suffix(1);
  return text;
}

// The ROM areas by their size, as the database's differences always named them.
struct AreaLabel {
  FieldId id;
  const char* label;
};
constexpr AreaLabel kAreaLabels[] = {{FieldId::kPrgPages, "PRG ROM"}, {FieldId::kChrPages, "CHR ROM"}};

std::string labelOf(const HeaderField& field) {
  for (const AreaLabel& area : kAreaLabels) {
    if (area.id == field.id) return area.label;
  }
  return std::string(trimmed(field.label));
}

// A field's value as the difference shows it.
std::string valueText(const HeaderField& field, const InesHeader& h) {
  const ImageLayout layout = h.formatOrDefault().layout(h);
  if (field.id == FieldId::kPrgPages) return sizeText(layout.prgBytes, "kB", " Bytes");
  if (field.id == FieldId::kChrPages) return sizeText(layout.chrBytes, "kB", " Bytes");
  return std::string(trimmed(field.shownText(h)));
}

}  // namespace

InesHeader decodeGivenHeader(const HeaderBytes& bytes) {
  // Of a length no file has: the format is the one the bytes are in.
  return decodeHeader(bytes, std::numeric_limits<std::uint64_t>::max());
}

std::vector<HeaderDifference> differencesFromGiven(const InesHeader& header, const InesHeader& given) {
  const HeaderFormat& own = header.formatOrDefault();
  const HeaderFormat& theirs = given.formatOrDefault();
  std::vector<HeaderDifference> found;
  if (&own != &theirs) found.push_back({"Format", std::string(own.name()), std::string(theirs.name())});
  for (const HeaderField& field : theirs.fields()) {
    const std::string givenText = valueText(field, given);
    const HeaderField* ownField = findField(own, field.id);
    if (ownField == nullptr) {
      // A value the given header shows as "-" (a Vs. PPU of a console that
      // is no Vs. System) is what the header without the field has too.
      if (given.*field.value != 0 && givenText != "-") found.push_back({labelOf(field), "-", givenText});
      continue;
    }
    const std::string headerText = valueText(*ownField, header);
    if (headerText != givenText) found.push_back({labelOf(field), headerText, givenText});
  }
  return found;
}

}  // namespace quarvo

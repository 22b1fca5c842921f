// Which format a header is in, and what every format's fields share.

#include "image/header_format.h"

namespace quarvo {

std::string HeaderField::shownText(const InesHeader& header) const {
  if (!appliesTo(header)) return "-";
  return text ? text(header) : std::to_string(header.*value);
}

std::span<const HeaderFormat* const> headerFormats() {
  // The old format, which takes every header, comes last.
  static const HeaderFormat* const formats[] = {&nes2Format(), &inesFormat()};
  return formats;
}

const HeaderFormat& formatOf(const HeaderBytes& bytes, std::uint64_t fileLength) {
  for (const HeaderFormat* format : headerFormats()) {
    if (format->recognises(bytes, fileLength)) return *format;
  }
  return inesFormat();
}

const HeaderField* findField(const HeaderFormat& format, FieldId id) {
  for (const HeaderField& field : format.fields()) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

std::optional<int> largestValue(const HeaderFormat& format, FieldId id) {
  const HeaderField* field = findField(format, id);
  if (!field) return std::nullopt;
  return field->maximum;
}

InesHeader decodeHeader(const HeaderBytes& bytes, std::uint64_t fileLength) {
  return formatOf(bytes, fileLength).decode(bytes);
}

}  // namespace quarvo

#include "ui/header_display.h"

#include <algorithm>
#include <string>

#include "base/cp437.h"
#include "base/text.h"
#include "image/mapper_catalogue.h"

namespace quarvo {
namespace {

constexpr char kCursorUp[] = {static_cast<char>(ScreenModel::kCursorUp), '\0'};
constexpr std::string_view kFileLineLabel = "Filename: ";
constexpr std::size_t kScreenColumns = ScreenModel::kCols;

// Blanks `width` columns of the cursor's row and goes back to its start.
void blankRow(Console& console, int width) {
  console.printLine(std::string(width, ' '));
  console.print(kCursorUp);
}

// The header's row of a field, or nullptr when its format has none.
const HeaderField* rowOf(const InesHeader& header, FieldId field) {
  return findField(header.formatOrDefault(), field);
}

void showMapperBlock(Console& console, const HeaderField& row, const InesHeader& h) {
  console.printLine(row.label);
  console.printLine();
  console.printLine(std::string(77, ' '));
  console.print(kCursorUp);
  console.print(kCursorUp);
  console.printLine("Nr  Chipset               Used in");
  console.printLine(mapperLine(h.*row.value));
}

// A field of a shared row: label and value, the cursor after it.
void showShared(Console& console, const HeaderField& row, const InesHeader& h) {
  console.print(row.label);
  console.print(padded(row.shownText(h), static_cast<std::size_t>(row.width)));
}

int sharedWidth(const HeaderField& row) { return static_cast<int>(row.label.size()) + row.width; }

}  // namespace

std::string nameWithin(std::string_view name, std::size_t width) {
  if (name.size() <= width) return std::string(name);
  if (width <= kShortenedMark.size()) return std::string(kShortenedMark.substr(0, width));
  const std::size_t kept = width - kShortenedMark.size();
  // Half for the start, half for the end; the end grows to hold the whole
  // extension as long as a quarter is left for the start.
  const std::size_t dot = name.rfind('.');
  const std::size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot;
  std::size_t tail = kept - kept / 2;
  if (extension > tail && extension <= kept - kept / 4) tail = extension;
  std::size_t head = kept - tail;
  // A name that is UTF-8 is not cut inside a character: the cut moves to
  // the character's start, which only makes the part shorter.
  if (isValidUtf8(name)) {
    const auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80; };
    while (head > 0 && continuation(head)) --head;
    while (tail > 0 && continuation(name.size() - tail)) --tail;
  }
  return std::string(name.substr(0, head)) + std::string(kShortenedMark) +
         std::string(name.substr(name.size() - tail));
}

void showFileLine(Console& console, std::string_view fileName, std::uint64_t length) {
  const std::string size = " (" + std::to_string(length) + " Bytes in size)";
  console.print(kFileLineLabel);
  console.print(nameWithin(fileName, kScreenColumns - kFileLineLabel.size() - size.size()));
  console.printLine(size);
  console.printLine();
}

std::string mapperLine(int mapper) {
  std::string number = std::to_string(mapper);
  number.resize(std::max<std::size_t>(4, number.size() + 1), ' ');
  const std::string_view text = mapperText(mapper);
  return number + std::string(text.empty() ? "???                   ???" : text);
}

void showField(Console& console, const InesHeader& header, FieldId field) {
  const HeaderField* row = rowOf(header, field);
  if (!row) return;
  switch (row->shape) {
    case FieldShape::kArea:
      blankRow(console, row->width);
      console.print(row->label);
      console.printLine(row->shownText(header));
      break;
    case FieldShape::kLine:
      console.print(row->label);
      console.printLine(padded(row->shownText(header), static_cast<std::size_t>(row->width)));
      break;
    case FieldShape::kMapper: showMapperBlock(console, *row, header); break;
    case FieldShape::kShared: showShared(console, *row, header); break;
  }
}

FieldPlace fieldPlace(std::span<const HeaderField> fields, FieldId field) {
  int row = 0;
  int firstSharedRow = -1;
  for (const HeaderField& f : fields) {
    FieldPlace place{.row = row};
    if (f.shape == FieldShape::kShared) {
      if (firstSharedRow < 0) firstSharedRow = row;
      const int valueColumn = f.column + static_cast<int>(f.label.size());
      place = FieldPlace{firstSharedRow + f.row, f.column, valueColumn, f.width};
    } else {
      row += f.shape == FieldShape::kMapper ? 3 : 1;
    }
    if (f.id == field) return place;
  }
  return FieldPlace{};
}

void showHeader(Console& console, std::string_view fileName, std::uint64_t length, const InesHeader& header) {
  showFileLine(console, fileName, length);
  // The fields that share rows are printed along each row, blanks between
  // them, and the row ends after its last one.
  int sharedRow = -1;
  int column = 1;
  for (const HeaderField& field : header.formatOrDefault().fields()) {
    if (field.shape != FieldShape::kShared) {
      showField(console, header, field.id);
      continue;
    }
    if (sharedRow >= 0 && field.row != sharedRow) {
      console.printLine();
      column = 1;
    }
    sharedRow = field.row;
    console.print(std::string(static_cast<std::size_t>(std::max(0, field.column - column)), ' '));
    showShared(console, field, header);
    column = field.column + sharedWidth(field);
  }
  if (sharedRow >= 0) console.printLine();
}

}  // namespace quarvo

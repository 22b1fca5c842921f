#include <array>

#include "partfiles/part_copy.h"
#include "partfiles/part_files.h"

namespace quarvo {
namespace {

// Where a kind of part lies in an image of length `length`; `applies` false
// when the image has no such part.
struct PartRange {
  bool applies;
  std::uint64_t from;
  std::uint64_t count;
};

struct PartKind {
  bool PartSelection::*selected;
  const char* extension;
  PartRange (*range)(const ImageLayout& layout, std::uint64_t length);
};

// In the order the parts are always written, whatever the order of the letters.
constexpr std::array<PartKind, 5> kKinds{{
    {&PartSelection::header, "HDR", [](const ImageLayout&, std::uint64_t) { return PartRange{true, 0, kHeaderSize}; }},
    {&PartSelection::trainer, "TRN",
     [](const ImageLayout& l, std::uint64_t) { return PartRange{l.trainer, kHeaderSize, kTrainerSize}; }},
    {&PartSelection::prg, "PRG",
     [](const ImageLayout& l, std::uint64_t) { return PartRange{true, l.prgBase(), l.prgBytes}; }},
    {&PartSelection::chr, "CHR",
     [](const ImageLayout& l, std::uint64_t) { return PartRange{l.chrBytes > 0, l.chrBase(), l.chrBytes}; }},
    // Everything after the CHR data.
    {&PartSelection::footer, "FTR",
     [](const ImageLayout& l, std::uint64_t length) {
       const std::uint64_t end = l.chrEnd();
       return PartRange{length > end, end, length > end ? length - end : 0};
     }},
}};

bool selected(const PartSelection& parts, const PartKind& kind) { return !parts.any() || parts.*kind.selected; }

// One part: skipped when the image has none, kept when the user refuses to
// overwrite it, otherwise written whole.
void splitPart(const CommandContext& context, const PartKind& kind, const std::string& base) {
  CurrentFile& file = context.file;
  RomImage& image = *file.image;
  const InesHeader& h = file.header;
  const PartRange range = kind.range(h.formatOrDefault().layout(h), image.length());
  if (!range.applies) return;
  const std::string name = base + kind.extension;
  const std::string path = file.pathInDirectory(name);
  if (existsRemovingEmpty(context.fs, path) && context.dialog.askAboutName("'C", name, "`2") != 'y') return;
  writePartFile(context.fs, path, image, range.from, range.count);
}

}  // namespace

Outcome splitImage(const CommandContext& context) {
  const std::string base = partBase(context.file.fileNamePart);
  for (const PartKind& kind : kKinds) {
    if (selected(context.options.parts, kind)) splitPart(context, kind, base);
  }
  context.console().printLine(context.file.fileNamePart + " succesfully split!");
  return result::kOk;
}

}  // namespace quarvo

#include <array>

#include "partfiles/part_copy.h"
#include "partfiles/part_files.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

// Where a kind of part lies in an image of length `length`; `applies` false
// when the image has no such part.
struct PartRange {
  bool applies;
  std::int64_t from;
  std::int64_t count;
};

struct PartKind {
  char letter;
  const char* extension;
  PartRange (*range)(const InesHeader& h, std::int64_t length);
};

// In the order the parts are always written, whatever the order of the letters.
constexpr std::array<PartKind, 5> kKinds{{
    {'H', "HDR", [](const InesHeader&, std::int64_t) { return PartRange{true, 0, kHeaderSize}; }},
    {'T', "TRN",
     [](const InesHeader& h, std::int64_t) { return PartRange{h.trainer != 0, kHeaderSize, kTrainerSize}; }},
    {'P', "PRG",
     [](const InesHeader& h, std::int64_t) {
       return PartRange{true, prgBase(h.trainer), std::int64_t{kPrgPageSize} * h.prgPages};
     }},
    {'C', "CHR",
     [](const InesHeader& h, std::int64_t) {
       return PartRange{h.chrPages > 0, chrBase(h.trainer, h.prgPages),
                        std::int64_t{kChrPageSize} * h.chrPages};
     }},
    {'F', "FTR",
     [](const InesHeader& h, std::int64_t length) {
       const std::int64_t end = expectedSize(h);
       return PartRange{length > end, end, length - end};
     }},
}};

bool selected(const Session& session, char letter) {
  if (!session.anySubcommand("HTPCF")) return true;
  return session.anySubcommand(std::string_view(&letter, 1));
}

// One part: skipped when the image has none, kept when the user refuses to
// overwrite it, otherwise written whole.
void splitPart(Session& session, const PartKind& kind, const std::string& base) {
  RomImage& image = *session.image;
  const PartRange range = kind.range(session.header, static_cast<std::int64_t>(image.length()));
  if (!range.applies) return;
  const std::string name = base + kind.extension;
  const std::string path = session.pathInDirectory(name);
  if (fileExists(session.fs, path) && askAboutName(session, "'C", name, "`2") != 'y') return;
  writePartFile(session.fs, path, image, static_cast<std::uint64_t>(range.from),
                static_cast<std::uint64_t>(range.count));
}

}  // namespace

void splitImage(Session& session) {
  const std::string base = partBase(session.fileNamePart);
  for (const PartKind& kind : kKinds) {
    if (selected(session, kind.letter)) splitPart(session, kind, base);
  }
  session.console.printLine(session.fileNamePart + " succesfully split!");
}

}  // namespace quarvo

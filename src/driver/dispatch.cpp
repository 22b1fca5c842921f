/*
 * Picks the work for the session's current file and passes its outcome back. Join and fix branch
 * off before the image is opened here; the other commands need an image that exists and begins
 * with the signature. The editor runs before the header is read, and the rest after it, sharing
 * the file through one command context.
 */
#include "driver/dispatch.h"

#include "catalogue/collection_listing.h"
#include "catalogue/rom_info.h"
#include "dupes/duplicate_scanner.h"
#include "partfiles/part_files.h"
#include "repair/check_and_repair.h"
#include "ui/header_display.h"
#include "ui/header_editor.h"
#include "viewer/tile_viewer.h"

namespace quarvo {
namespace {

Outcome joinOrApply(Session& session, const CommandContext& context) {
  if (session.options.parts.any()) return applyPartFiles(context);
  // Only a newly created image is opened and offered for a header edit; every other outcome of the
  // join goes back as it is.
  const Outcome joined = joinImage(context, session.interpreter);
  if (joined != result::kImageCreated) return joined;
  session.file.open(session.fs);
  return offerHeaderEdit(context);
}

bool hasSignature(RomImage& image) {
  std::array<std::uint8_t, 4> bytes{};
  image.read(0, bytes);
  // The view is given its length because the four bytes have no terminating NUL.
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == kInesSignature;
}

Outcome showDuplicates(const CommandContext& context) {
  Console& console = context.console();
  const CurrentFile& file = context.file;
  showFileLine(console, file.fileNamePart, file.image->length());
  for (FieldId field : {FieldId::kPrgPages, FieldId::kChrPages}) showField(console, file.header, field);
  console.printLine();
  return truncateDuplicates(context);
}

}  // namespace

Outcome dispatchFile(Session& session) {
  // The scope must stay alive for the whole function, as the context used by the commands is a
  // reference obtained from it.
  const CommandScope scope(session);
  const CommandContext& context = scope.context();
  CurrentFile& file = session.file;
  const CommandKind command = session.options.command;
  // Comes before the existence test, because a join may be about to create the image.
  if (command == CommandKind::kJoin) return joinOrApply(session, context);
  // A fix opens the file itself: a headerless dump has no signature.
  if (command == CommandKind::kFix) return session.fix->fixImage(context);
  file.image = openImageIfPresent(session.fs, file.imagePath());
  if (!file.image) return result::kFileNotFound;
  if (!hasSignature(*file.image)) {
    // A headerless dump the databases know can be given its header.
    if (command == CommandKind::kCheck) {
      // An empty result means no outcome was reached, and the file then ends as one without a
      // valid header.
      if (const auto outcome = offerHeaderForData(context)) return *outcome;
    }
    return result::kNoValidHeader;
  }
  if (command == CommandKind::kEdit) {
    return editHeader(session.console, file) ? result::kOk : result::kAborted;
  }
  // Must come before the switch: showDuplicates(), for one, prints its page fields from
  // file.header.
  file.readHeader();
  switch (command) {
    case CommandKind::kSplit: return splitImage(context);
    case CommandKind::kDuplicates: return showDuplicates(context);
    case CommandKind::kCheck: return checkAndRepair(context);
    case CommandKind::kInfo: return showRomInfo(context);
    case CommandKind::kList: return listImage(context);
    case CommandKind::kView: return viewTiles(context);
    // Join, fix and edit have returned above, so this takes just the commands that have no case of
    // their own.
    default: return result::kShowUsage;
  }
}

}  // namespace quarvo

#include "driver/dispatch.h"

#include "dupes/duplicate_scanner.h"
#include "partfiles/part_files.h"
#include "repair/check_and_repair.h"
#include "ui/header_display.h"
#include "ui/header_editor.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

void joinOrApply(Session& session) {
  if (session.anySubcommand("HTPCF")) {
    applyPartFiles(session);
    return;
  }
  joinImage(session);
  if (session.resultCode == result::kImageCreated) {
    session.resultCode = result::kOk;
    session.openCurrentImage();
    offerHeaderEdit(session);
  }
}

bool hasSignature(Session& session) {
  std::array<std::uint8_t, 4> bytes{};
  session.image->read(0, bytes);
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == kInesSignature;
}

void showDuplicates(Session& session) {
  Console& console = session.console;
  showFileLine(console, session.fileNamePart, session.image->length());
  showPrgLine(console, session.header);
  showChrLine(console, session.header);
  console.printLine();
  truncateDuplicates(session);
}

}  // namespace

void dispatchFile(Session& session) {
  const char letter = session.commandLetter();
  if (letter == 'J') {
    joinOrApply(session);
    return;
  }
  if (!fileExists(session.fs, session.imagePath())) {
    session.resultCode = result::kFileNotFound;
    return;
  }
  session.openCurrentImage();
  if (!hasSignature(session)) {
    session.resultCode = result::kNoValidHeader;
    return;
  }
  if (letter == 'E') {
    editHeader(session);
    return;
  }
  session.readHeader();
  switch (letter) {
    case 'S': splitImage(session); return;
    case 'D': showDuplicates(session); return;
    case 'C': case '\0': checkAndRepair(session); return;
    default: session.resultCode = result::kShowUsage; return;
  }
}

void offerHeaderEdit(Session& session) {
  showMarkup(session.console, "`0Edit this header`1");
  if (askYesNo(session) == 'y') editHeader(session);
}

}  // namespace quarvo

#include "repair/check_and_repair.h"

#include <array>
#include <string>

#include "driver/dispatch.h"
#include "repair/rewriter.h"
#include "ui/header_display.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

constexpr std::int64_t kByte7Record = 8;
constexpr std::uint64_t kFirstReservedOffset = 8;  // bytes 8-15

// A reserved byte as one character: control codes would move the cursor.
char shownAs(std::uint8_t byte) { return byte < 0x20 ? '.' : static_cast<char>(byte); }

void showJunk(Console& console, const InesHeader& h) {
  console.printLine();
  console.setColor(kLightRed);
  console.printLine("Reserved space   : ");
  std::string shown;
  for (std::uint8_t byte : h.reservedBytes) shown.push_back(shownAs(byte));
  console.print(shown);
  console.setColor(kBrightWhite);
  console.printLine();
}

void offerJunkRemoval(Session& session) {
  if (session.header.isClean()) return;
  showJunk(session.console, session.header);
  showMarkup(session.console, "`0'CThere is junk in the reserved space of the header!`0'FRemove it`1");
  if (askYesNo(session) == 'y') removeJunk(session);
}

void offerTruncation(Session& session) {
  const InesHeader& h = session.header;
  const auto length = static_cast<std::int64_t>(session.image->length());
  const std::int64_t extra = length - expectedSize(h);
  if (extra <= 0) return;
  showMarkup(session.console, "`0'CThis file is " + std::to_string(extra) +
                                  " bytes longer than specified in the header,"
                                  "`0possibly this is a Footer you want to keep.`0'FTruncate the file`1");
  if (askYesNo(session) == 'y') rewriteImage(session, h.trainer, h.prgPages, h.chrPages, true);
}

}  // namespace

void removeJunk(Session& session) {
  RomImage& image = *session.image;
  Console& console = session.console;
  image.writeByte(kByte7Record, image.readByte(kByte7Record) & 0xF0);
  const std::array<std::uint8_t, 8> zeros{};
  image.write(kFirstReservedOffset, zeros);
  console.printLine();
  console.printLine("The junk has been removed!");
  if (session.header.mapper > 15) {
    showMarkup(console, "'CHowever, the Mapper-type may be incorrect.`0'FChange it`1");
    if (askYesNo(session) == 'y') image.writeByte(kByte7Record, image.readByte(kByte7Record) & 0x0F);
  }
  session.readHeader();
}

void checkAndRepair(Session& session) {
  showHeader(session);
  offerJunkRemoval(session);
  offerTruncation(session);
  if (!session.anySubcommand("E")) offerHeaderEdit(session);
}

}  // namespace quarvo

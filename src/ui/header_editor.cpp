#include "ui/header_editor.h"

#include <array>
#include <optional>
#include <string>

#include "console/key.h"
#include "driver/usage.h"
#include "ui/header_display.h"
#include "ui/markup.h"

namespace quarvo {
namespace {

using LineOperation = void (*)(Console&, const InesHeader&);

// The items the user moves over, 1-8: the row of each line and what prints it.
// Items 3-7 are the flags, which every value key simply toggles.
struct Item {
  int row;
  LineOperation show;
  int InesHeader::*flag;  // nullptr for the page counts and the mapper
};

constexpr int kRomItem = 1;
constexpr int kVromItem = 2;
constexpr int kTrainerItem = 3;
constexpr int kMapperItem = 8;

constexpr std::array<Item, 8> kItems = {{
    {5, showPrgLine, nullptr},
    {6, showChrLine, nullptr},
    {7, showTrainerLine, &InesHeader::trainer},
    {8, showBatteryLine, &InesHeader::battery},
    {9, showMirroringLine, &InesHeader::mirroring},
    {10, showFourScreenLine, &InesHeader::fourScreen},
    {11, showHardwareLine, &InesHeader::vsUnisystem},
    {12, showMapperBlock, nullptr},
}};

// The one file kind whose page counts may be changed: a header with no data.
constexpr std::uint64_t kBareHeaderLength = 16;

// Where numbers are typed: the value column of the page lines, and the mapper
// line two rows below the mapper label.
constexpr int kValueColumn = 20;
constexpr int kMapperLineRow = 14;
constexpr int kRomEntryWidth = 11;   // columns 20-30, inside the ROM line's blank
constexpr int kVromEntryWidth = 12;  // columns 20-31
constexpr int kMapperLineWidth = 77;
// The ROM line blanks 30 columns, but a count of 100 or more from the file
// makes it 31 long; this column is cleared so a shorter line leaves no trace.
constexpr int kLongRomLineColumn = 31;

constexpr int kHighlightForeground = kYellow;
constexpr int kHighlightBackground = kBlue;

constexpr char kCursorUp[] = {static_cast<char>(ScreenModel::kCursorUp), '\0'};

constexpr char kMoveHelp[] =
    "`0['EUP'F],['EDOWN'F]: move through items   ['ELEFT'F],['ERIGHT'F]: move through values"
    "`0['ESPACE'F]/['ETAB'F]: next item          ['ERETURN'F]: change value";
constexpr char kLeaveHelp[] =
    "`0['ES'F]ave and quit   ['EESC'F]/['EQ'F]uit without save   ['ER'F]estore original values`0";

// Half a page count, an exact half going to the even neighbour: 3 -> 2, 5 -> 2, 7 -> 4.
int halved(int count) {
  const int half = count / 2;
  return (count % 2 != 0 && half % 2 != 0) ? half + 1 : half;
}

// What readEditorKey hands back; save, quit and restore end the pass.
enum class Action { kEnter, kLeft, kRight, kMoved, kSave, kQuit, kRestore };

class HeaderEditor {
 public:
  explicit HeaderEditor(Session& session) : session_(session), console_(session.console) {}

  // Runs until S, Esc or Q (or the end of the input); the screen is left
  // cleared on every way out, a failing save included.
  void run() {
    try {
      edit();
    } catch (...) {
      leave();
      throw;
    }
    leave();
  }

 private:
  void edit() {
    start();
    while (true) {
      const int highlighted = currentItem_;
      showItem(highlighted, kHighlightForeground, kHighlightBackground);
      switch (readEditorKey()) {
        case Action::kSave:
          session_.image->writeHeader(session_.header);
          session_.image->file().sync();
          return;
        case Action::kQuit:
          session_.resultCode = result::kAborted;
          return;
        case Action::kRestore:
          start();
          continue;
        case Action::kEnter: enterValue(highlighted); break;
        case Action::kLeft: stepValue(highlighted, -1); break;
        case Action::kRight: stepValue(highlighted, +1); break;
        case Action::kMoved: showItem(highlighted, kBrightWhite, kBlack); break;
      }
      wrapCurrentItem();
    }
  }

  // The whole screen, from the header bytes in the file.
  void start() {
    console_.setColor(kBrightWhite, kBlack);
    console_.clearScreen();
    printTitle(console_);
    session_.readHeader();
    showHeader(session_);
    showMarkup(console_, kMoveHelp);
    showMarkup(console_, kLeaveHelp);
    currentItem_ = isBareHeader() ? kRomItem : kTrainerItem;
  }

  bool isBareHeader() { return session_.image->length() == kBareHeaderLength; }

  // Reprints one item's line in the given colours; the cursor ends at column 1
  // of the row after it.
  void showItem(int item, int fg, int bg) {
    const Item& line = kItems[item - 1];
    if (item == kRomItem) {
      console_.setColor(kBrightWhite, kBlack);
      console_.locate(line.row, kLongRomLineColumn);
      console_.print(" ");
    }
    console_.locate(line.row, 1);
    console_.setColor(fg, bg);
    line.show(console_, session_.header);
  }

  // Reads keys until one the editor acts on; moving keys have already moved
  // the highlight when it returns. The end of the input quits.
  Action readEditorKey() {
    while (true) {
      switch (console_.readKey()) {
        case scan::kS: return Action::kSave;
        case Console::kEndOfInput:
        case scan::kEsc:
        case scan::kQ: return Action::kQuit;
        case scan::kR: return Action::kRestore;
        case scan::kEnter: return Action::kEnter;
        case scan::kLeft: return Action::kLeft;
        case scan::kRight: return Action::kRight;
        case scan::kTab:
        case scan::kSpace:
        case scan::kDown: ++currentItem_; return Action::kMoved;
        case scan::kUp: --currentItem_; return Action::kMoved;
        default: break;
      }
    }
  }

  // Digits typed at the cursor, in its colours; the entry ends by itself after
  // maxDigits digits. Returns 0-999, or -1 when Esc or Backspace cancelled it
  // (or the input ended). The cursor ends at column 1 of the next row.
  int readNumber(int maxDigits) {
    int value = 0;
    for (int position = 0; position < maxDigits; ++position) {
      const int digit = readDigit();
      if (digit == kEntryDone) break;
      if (digit == kEntryCancelled) {
        value = -1;
        break;
      }
      value = value * 10 + digit;
      console_.print(std::string(1, static_cast<char>('0' + digit)));
    }
    console_.printLine();
    return value;
  }

  static constexpr int kEntryDone = -1;
  static constexpr int kEntryCancelled = -2;

  // One digit 0-9, kEntryDone for Enter, kEntryCancelled for Esc or Backspace.
  int readDigit() {
    while (true) {
      const int key = console_.readKey();
      if (key >= scan::kDigit1 && key < scan::kDigit0) return key - scan::kDigit1 + 1;
      switch (key) {
        case scan::kDigit0: return 0;
        case scan::kEnter: return kEntryDone;
        case Console::kEndOfInput:
        case scan::kEsc:
        case scan::kBackspace: return kEntryCancelled;
        default: break;
      }
    }
  }

  // Blanks `width` columns from the value column of the item's row and reads
  // a number of up to maxDigits there.
  int readPageCount(int item, int width, int maxDigits) {
    console_.locate(kItems[item - 1].row, kValueColumn);
    console_.print(std::string(width, ' '));
    console_.locate(std::nullopt, kValueColumn);
    return readNumber(maxDigits);
  }

  int readMapperNumber() {
    console_.locate(kMapperLineRow, std::nullopt);
    console_.printLine(std::string(kMapperLineWidth, ' '));
    console_.print(kCursorUp);
    return readNumber(3);
  }

  // Enter: a number typed in (out of range or cancelled changes nothing), or a flag toggled.
  void enterValue(int item) {
    InesHeader& h = session_.header;
    if (item == kRomItem) {
      const int pages = readPageCount(item, kRomEntryWidth, 2);
      if (pages >= 1 && pages <= 64) h.prgPages = pages;
    } else if (item == kVromItem) {
      const int pages = readPageCount(item, kVromEntryWidth, 3);
      if (pages >= 0 && pages <= 128) h.chrPages = pages;
    } else if (item == kMapperItem) {
      const int mapper = readMapperNumber();
      if (mapper >= 0 && mapper <= 255) h.mapper = mapper;
    } else {
      toggle(item);
    }
  }

  // Right (+1) and Left (-1): page counts doubled and halved within their
  // limits, the mapper stepped round 0-255, a flag toggled.
  void stepValue(int item, int direction) {
    InesHeader& h = session_.header;
    if (item == kRomItem) {
      if (direction > 0 && h.prgPages <= 32) h.prgPages *= 2;
      if (direction < 0 && h.prgPages > 1) h.prgPages = halved(h.prgPages);
    } else if (item == kVromItem) {
      if (direction > 0 && h.chrPages <= 64) h.chrPages = h.chrPages == 0 ? 1 : h.chrPages * 2;
      if (direction < 0) h.chrPages = halved(h.chrPages);
    } else if (item == kMapperItem) {
      h.mapper = (h.mapper + direction + 256) % 256;
    } else {
      toggle(item);
    }
  }

  void toggle(int item) {
    int& flag = session_.header.*kItems[item - 1].flag;
    flag = 1 - flag;
  }

  // The highlight runs round: over items 1-8 for a bare header, else 3-8.
  void wrapCurrentItem() {
    const int first = isBareHeader() ? kRomItem : kTrainerItem;
    if (currentItem_ < first) currentItem_ = kMapperItem;
    if (currentItem_ > kMapperItem) currentItem_ = first;
  }

  void leave() {
    console_.setColor(kLightGrey, kBlack);
    console_.clearScreen();
    console_.setColor(kBrightWhite, kBlack);
  }

  Session& session_;
  Console& console_;
  int currentItem_ = kTrainerItem;
};

}  // namespace

void editHeader(Session& session) { HeaderEditor(session).run(); }

}  // namespace quarvo

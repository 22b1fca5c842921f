#include "ui/header_editor.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "console/key.h"
#include "ui/header_display.h"
#include "ui/markup.h"
#include "ui/usage.h"

namespace quarvo {
namespace {

// The items the user moves over are the header format's fields, 1-N, where
// the display puts them from the first field's row on: one row each, the
// page counts first and then the mapper block, which is last in the old
// format; the NES 2.0 fields after it share rows. A flag or a choice steps
// round its values on every value key; a field that does not apply to the
// header (the Vs. System's fields on another console) takes no value key.
constexpr int kFirstItemRow = 5;
constexpr int kFirstItem = 1;

// The one file kind whose page counts may be changed: a header with no data.
constexpr std::uint64_t kBareHeaderLength = 16;

// Where numbers are typed: the value column of the page lines, and the mapper
// line two rows below the mapper label.
constexpr int kValueColumn = 20;
constexpr int kMapperLineOffset = 2;
constexpr int kMapperLineWidth = 77;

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
  HeaderEditor(Console& console, CurrentFile& file) : console_(console), file_(file) {}

  // Runs until S, Esc or Q (or the end of the input); the screen is left
  // cleared on every way out, a failing save included. True when saved.
  bool run() {
    bool saved = false;
    try {
      saved = edit();
    } catch (...) {
      leave();
      throw;
    }
    leave();
    return saved;
  }

 private:
  bool edit() {
    start();
    while (true) {
      const int highlighted = currentItem_;
      showItem(highlighted, kHighlightForeground, kHighlightBackground);
      switch (readEditorKey()) {
        case Action::kSave:
          file_.image->writeHeader(file_.header);
          file_.image->file().sync();
          return true;
        case Action::kQuit:
          return false;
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
    file_.readHeader();
    showHeader(console_, file_.fileNamePart, file_.image->length(), file_.header);
    showMarkup(console_, kMoveHelp);
    showMarkup(console_, kLeaveHelp);
    currentItem_ = firstItem();
  }

  bool isBareHeader() { return file_.image->length() == kBareHeaderLength; }

  // The first item the highlight reaches: the page counts of a bare header,
  // else the first field after them.
  int firstItem() {
    if (isBareHeader()) return kFirstItem;
    int item = kFirstItem;
    while (item < lastItem() && field(item).shape == FieldShape::kArea) ++item;
    return item;
  }

  std::span<const HeaderField> fields() const { return file_.header.formatOrDefault().fields(); }
  const HeaderField& field(int item) const { return fields()[static_cast<std::size_t>(item - 1)]; }
  int lastItem() const { return static_cast<int>(fields().size()); }
  FieldPlace placeOf(int item) const { return fieldPlace(fields(), field(item).id); }
  int rowOf(int item) const { return kFirstItemRow + placeOf(item).row; }
  int& value(int item) { return file_.header.*field(item).value; }

  // Reprints one item's line (or its part of a shared row) in the given
  // colours; the cursor ends at column 1 of the row after a whole line.
  void showItem(int item, int fg, int bg) {
    // A page line can run one column past the columns it blanks (the old
    // ROM line's " 255 (4080kB)"): that column is cleared, so a shorter line
    // leaves no trace.
    if (field(item).shape == FieldShape::kArea) {
      console_.setColor(kBrightWhite, kBlack);
      console_.locate(rowOf(item), field(item).width + 1);
      console_.print(" ");
    }
    console_.locate(rowOf(item), placeOf(item).column);
    console_.setColor(fg, bg);
    showField(console_, file_.header, field(item).id);
  }

  // After a change of `item`, the other items whose text depends on it.
  void showDependents(int item) {
    for (int other = 1; other <= lastItem(); ++other) {
      if (other != item && field(other).shownWith == field(item).id) showItem(other, kBrightWhite, kBlack);
    }
  }

  // Reads keys until one the editor acts on; moving keys have already moved
  // the highlight when it returns. The end of the input quits. Before each
  // wait a transcript (a dumb terminal) gets the whole screen again.
  Action readEditorKey() {
    while (true) {
      console_.presentWholeScreen();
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
  // maxDigits digits. Returns 0-9999, or -1 when Esc or Backspace cancelled it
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
      console_.presentWholeScreen();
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
    console_.locate(rowOf(item), kValueColumn);
    console_.print(std::string(width, ' '));
    console_.locate(std::nullopt, kValueColumn);
    return readNumber(maxDigits);
  }

  int readMapperNumber(int item, int maxDigits) {
    console_.locate(rowOf(item) + kMapperLineOffset, std::nullopt);
    console_.printLine(std::string(kMapperLineWidth, ' '));
    console_.print(kCursorUp);
    return readNumber(maxDigits);
  }

  // A number of a field that shares its row: typed over its value's columns.
  int readSharedRowNumber(int item, int maxDigits) {
    const FieldPlace place = placeOf(item);
    console_.locate(rowOf(item), place.valueColumn);
    console_.print(std::string(static_cast<std::size_t>(place.valueWidth), ' '));
    console_.locate(std::nullopt, place.valueColumn);
    return readNumber(maxDigits);
  }

  int readEntry(int item) {
    const HeaderField& f = field(item);
    switch (f.shape) {
      case FieldShape::kArea: return readPageCount(item, f.width - (kValueColumn - 1), f.entryDigits);
      case FieldShape::kMapper: return readMapperNumber(item, f.entryDigits);
      case FieldShape::kLine:
      case FieldShape::kShared: break;
    }
    return readSharedRowNumber(item, f.entryDigits);
  }

  // Enter: a number typed in (out of range or cancelled changes nothing), or
  // a flag or a choice stepped on.
  void enterValue(int item) {
    const HeaderField& f = field(item);
    if (!f.appliesTo(file_.header)) return;
    if (f.entryDigits == 0) {
      stepRound(item, +1);
    } else {
      const int entered = readEntry(item);
      if (entered >= f.minimum && entered <= f.maximum) value(item) = entered;
    }
    showDependents(item);
  }

  // Right (+1) and Left (-1): page counts doubled and halved within their
  // range (an empty area grows to one page), every other value stepped round
  // its range (a flag toggled).
  void stepValue(int item, int direction) {
    const HeaderField& f = field(item);
    if (!f.appliesTo(file_.header)) return;
    int& v = value(item);
    if (f.shape != FieldShape::kArea) {
      stepRound(item, direction);
    } else if (direction > 0 && v * 2 <= f.maximum) {
      v = (v == 0 && f.minimum == 0) ? 1 : v * 2;
    } else if (direction < 0 && halved(v) >= f.minimum) {
      v = halved(v);
    }
    showDependents(item);
  }

  void stepRound(int item, int direction) {
    const HeaderField& f = field(item);
    int& v = value(item);
    const int span = f.maximum - f.minimum + 1;
    v = f.minimum + ((v - f.minimum + direction) % span + span) % span;
  }

  // The highlight runs round: over every item for a bare header, else from
  // the trainer on.
  void wrapCurrentItem() {
    const int first = firstItem();
    if (currentItem_ < first) currentItem_ = lastItem();
    if (currentItem_ > lastItem()) currentItem_ = first;
  }

  void leave() {
    console_.setColor(kLightGrey, kBlack);
    console_.clearScreen();
    console_.setColor(kBrightWhite, kBlack);
  }

  Console& console_;
  CurrentFile& file_;
  int currentItem_ = kFirstItem;
};

}  // namespace

bool editHeader(Console& console, CurrentFile& file) { return HeaderEditor(console, file).run(); }

Outcome offerHeaderEdit(const CommandContext& context) {
  context.dialog.show("`0Edit this header`1");
  if (context.dialog.askYesNo() != 'y') return result::kOk;
  return editHeader(context.console(), context.file) ? result::kOk : result::kAborted;
}

}  // namespace quarvo

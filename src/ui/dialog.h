#pragma once
// Questions and messages for the commands: the console, and whether the
// user asked for every question to be answered "no" (subcommand Q).

#include <string_view>

#include "console/console.h"

namespace quarvo {

class Dialog {
 public:
  Dialog(Console& console, bool answerNo) : console_(console), answerNo_(answerNo) {}

  Console& console() const { return console_; }

  // showMarkup on this console.
  void show(std::string_view markup) const;

  // Waits for Y or N (by scan code) and echoes the answer with a line end;
  // returns 'y' or 'n'. Answering "no" to all questions says "n" at once,
  // and so does the end of the input.
  char askYesNo() const;

  // show(before), the name as it stands (an apostrophe or backquote in it
  // is shown, not read as a code), show(after), then askYesNo.
  char askAboutName(std::string_view before, std::string_view name, std::string_view after) const;

 private:
  Console& console_;
  bool answerNo_;
};

}  // namespace quarvo

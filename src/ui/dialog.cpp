/*
 * Prints prompts as markup, with names in them printed raw, and turns key presses into a yes or
 * no.
 */
#include "ui/dialog.h"

#include <string>

#include "ui/markup.h"

namespace quarvo {

void Dialog::show(std::string_view markup) const { showMarkup(console_, markup); }

char Dialog::askYesNo() const {
  char answer = 'n';
  if (!answerNo_) {
    while (true) {
      const int key = console_.readKey();
      if (key == scan::kY) { answer = 'y'; break; }
      // Leaves with the preset 'n'; any other key is ignored and the loop reads again.
      if (key == scan::kN || key == Console::kEndOfInput) break;
    }
  }
  // Runs even when no key was read, so an automatic "no" still ends the prompt's line.
  console_.printLine(std::string(1, answer));
  return answer;
}

char Dialog::askAboutName(std::string_view before, std::string_view name, std::string_view after) const {
  show(before);
  console_.print(name);
  show(after);
  return askYesNo();
}

}  // namespace quarvo

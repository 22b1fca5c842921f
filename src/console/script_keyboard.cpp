/*
 * Plays queued steps in order, moving the virtual clock instead of sleeping.
 */
#include "console/script_keyboard.h"

namespace quarvo {

void ScriptKeyboard::type(std::string_view characters) {
  for (char c : characters) press(keyForCharacter(static_cast<unsigned char>(c)));
}

std::optional<Key> ScriptKeyboard::next(double timeoutSeconds) {
  double waited = 0;
  while (!steps_.empty()) {
    if (auto* key = std::get_if<Key>(&steps_.front())) {
      Key k = *key;
      steps_.pop_front();
      return k;
    }
    auto& pause = std::get<Pause>(steps_.front());
    // A pause longer than the time left is shortened, not dropped: 5 s queued and a 2 s timeout
    // leave 3 s for the next call. One that ends exactly on the timeout still lets the key after
    // it through.
    if (timeoutSeconds >= 0 && waited + pause.seconds > timeoutSeconds) {
      const double rest = timeoutSeconds - waited;
      pause.seconds -= rest;
      clock_.advance(rest);
      return std::nullopt;
    }
    waited += pause.seconds;
    clock_.advance(pause.seconds);
    steps_.pop_front();
  }
  if (timeoutSeconds > waited) clock_.advance(timeoutSeconds - waited);
  return std::nullopt;
}

}  // namespace quarvo

#pragma once
// Turns the bytes a terminal sends for key presses into PC keys. The escape
// sequences come from a built-in table covering xterm and its descendants,
// tmux/screen, rxvt and the Linux console, so the program needs no terminal
// database and behaves the same whatever TERM says. Pure: no I/O, no clock;
// the caller feeds bytes and tells it when the short Esc timeout has passed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"

namespace quarvo {

class KeyDecoder {
 public:
  // An escape sequence the table does not know, consumed whole: no PC key
  // has scan code 0, so no caller acts on it, but it still counts as a press.
  static constexpr Key kUnknownKey{0, 0};
  // How long a lone ESC waits for the rest of a sequence before it counts as
  // the Esc key (and an unfinished sequence as what arrived of it).
  static constexpr double kEscapeSeconds = 0.1;

  // Appends bytes as they came from the terminal.
  void feed(std::string_view bytes);

  // Removes and returns the next whole key press from the bytes fed so far.
  // Returns nothing when no bytes are held, or when the held bytes may still
  // be the start of a longer sequence (see holdsPrefix).
  std::optional<Key> next();

  // True when bytes are held that could begin a longer sequence: a lone ESC,
  // an unfinished CSI or SS3 sequence, part of a UTF-8 character.
  bool holdsPrefix() const;
  // True when no bytes are held at all.
  bool empty() const { return held_.empty(); }

  // Called when kEscapeSeconds passed without more bytes after a prefix:
  // removes and returns the key those bytes make as they stand (a lone ESC is
  // Esc; ESC and one more byte is that byte's key, Alt being ignored; the rest
  // of what was held is one unknown key). Returns nothing when nothing is held.
  std::optional<Key> expire();

 private:
  struct Decoded {
    Key key;
    std::size_t length;
  };
  // The key at the start of bytes, or nothing when more bytes are needed to
  // tell (never nothing when atEnd: then an unfinished form is taken as is).
  static std::optional<Decoded> decode(std::string_view bytes, bool atEnd);
  static std::optional<Decoded> decodeEscape(std::string_view bytes, bool atEnd);
  static std::optional<Decoded> decodeSequence(std::string_view bytes, bool atEnd);
  static std::optional<Decoded> decodeLinuxFunctionKey(std::string_view bytes, bool atEnd);
  static std::optional<Decoded> decodePlain(std::string_view bytes, bool atEnd);
  static std::optional<Decoded> decodeUtf8(std::string_view bytes, bool atEnd);

  std::optional<Key> take(bool atEnd);

  std::string held_;
};

}  // namespace quarvo

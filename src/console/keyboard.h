#pragma once
// Where key presses come from: a terminal, a pipe, or a test's script.

#include <optional>

#include "console/key.h"

namespace quarvo {

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // The next key press. timeoutSeconds < 0 waits as long as it takes, 0 only
  // looks, > 0 waits at most that long (sleeping, never spinning). Returns
  // nothing when no key came in time or when the input has ended.
  virtual std::optional<Key> next(double timeoutSeconds) = 0;

  // True once the input has ended for good (a pipe at its end): no key will
  // ever come again.
  virtual bool ended() const = 0;
};

}  // namespace quarvo

#pragma once
// What shows the screen model to the user: a terminal, a transcript, nothing.

#include "console/screen_model.h"

namespace quarvo {

class Display {
 public:
  virtual ~Display() = default;

  // Hooks the display into the model's scroll and clear events, if it needs them.
  virtual void attach(ScreenModel& /*model*/) {}
  // The model changed; the display may show it now or later.
  virtual void changed(const ScreenModel& /*model*/) {}
  // The program is about to wait for a key: what it wrote must be visible now.
  virtual void present(const ScreenModel& /*model*/) {}
  // A full-screen dialog changed rows that are already shown and waits for a
  // key: a display that writes the screen as a transcript writes all of it
  // again, its highlighted text marked; one that shows changes in place (a
  // terminal) shows them at the wait anyway.
  virtual void presentWhole(const ScreenModel& /*model*/) {}
  // The program ends: leave the last screen in place and the terminal usable.
  virtual void finish(const ScreenModel& /*model*/) {}
};

// Shows nothing (tests, and a program that runs without any terminal).
class NullDisplay final : public Display {};

}  // namespace quarvo

// The progress line on a terminal: rewritten in place with a carriage
// return, never wider than the terminal less one column, blanks over what a
// longer line left; and the dates of the virtual clock tests set.

#include <gtest/gtest.h>

#include "console/progress_line.h"
#include "console/virtual_clock.h"

namespace quarvo {
namespace {

TEST(TerminalProgressLine, RewritesItselfInPlaceWithinTheTerminalsWidth) {
  const struct {
    const char* what;
    int columns;
    std::vector<std::string> texts;
    std::string written;
  } cases[] = {
      {"one text", 80, {"1 of 3"}, "\r1 of 3\n"},
      {"a longer text over a shorter one", 80, {"1 of 3", "2 of 3: game.nes"}, "\r1 of 3\r2 of 3: game.nes\n"},
      {"a shorter text blanks the rest", 80, {"2 of 3: game.nes", "3 of 3"}, "\r2 of 3: game.nes\r3 of 3          \r3 of 3\n"},
      {"cut to the width less one", 8, {"123456789"}, "\r1234567\n"},
      {"characters, not bytes", 4, {"\xC3\xA9t\xC3\xA9s"}, "\r\xC3\xA9t\xC3\xA9\n"},
      {"an unknown width is 80", 0, {std::string(100, 'x')}, "\r" + std::string(79, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string written;
    TerminalProgressLine line([&](std::string_view bytes) { written += bytes; }, [&] { return c.columns; });
    for (const std::string& text : c.texts) line.show(text);
    line.finish();
    line.finish();
    EXPECT_EQ(c.written, written);
  }
}

TEST(VirtualClock, GivesTheDateSetAndMovesItOnAtMidnight) {
  VirtualClock clock(86400.0 - 1.5);
  EXPECT_EQ((LocalTime{2024, 1, 1, 23, 59, 58}), clock.localTime());
  clock.setDate(2024, 2, 28);
  clock.advance(86400.0);
  EXPECT_EQ((LocalTime{2024, 2, 29, 23, 59, 58}), clock.localTime()) << "a leap day";
  clock.advance(2.0);
  EXPECT_EQ((LocalTime{2024, 3, 1, 0, 0, 0}), clock.localTime());
  EXPECT_DOUBLE_EQ(0.5, clock.secondsSinceMidnight());
  clock.setDate(1999, 12, 31);
  clock.advance(86400.0);
  EXPECT_EQ((LocalTime{2000, 1, 1, 0, 0, 0}), clock.localTime());
}

}  // namespace
}  // namespace quarvo

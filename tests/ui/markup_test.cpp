// Markup texts: colour codes, line ends and the two question tails, and the
// one-key answer to a question.

#include "ui/markup.h"
#include "ui/dialog.h"
#include "ui/switch_options.h"

#include <gtest/gtest.h>

#include "support/session_rig.h"

namespace quarvo::testing {
namespace {

struct MarkupCase {
  std::string text;
  std::string shown;        // row 1, trailing blanks left out
  std::string foregrounds;  // one hex digit per character printed
  int foregroundAfter;
};

void PrintTo(const MarkupCase& c, std::ostream* os) { *os << "markup [" << c.text << "]"; }

class Markup : public ::testing::TestWithParam<MarkupCase> {};

// Light grey on blue is in effect before each text.
TEST_P(Markup, ShowsTheTextInItsColours) {
  const MarkupCase& c = GetParam();
  SessionRig rig;
  rig.console.setColor(kLightGrey, kBlue);
  showMarkup(rig.console, c.text);
  EXPECT_EQ(c.shown, rig.row(1));
  EXPECT_EQ(c.foregrounds, rig.foregrounds(1, c.foregrounds.size()));
  EXPECT_EQ(c.foregroundAfter, attrForeground(rig.console.screen().attr()));
  EXPECT_EQ(kBlue, attrBackground(rig.console.screen().attr())) << "the background never changes";
  EXPECT_EQ(0, rig.console.screen().cursorRow()) << "only `0 ends a line";
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Markup,
    ::testing::Values(
        MarkupCase{"plain", "plain", "77777", 7},
        MarkupCase{"ab'Ccd'Fe", "abcde", "77CCF", 15},
        MarkupCase{"'cx'ey'ez", "xyz", "CEE", 14},       // lower-case digits
        MarkupCase{"'9x'0y", "xy", "90", 0},
        MarkupCase{"'Gx'zy'-w", "xyw", "000", 0},     // not a hex digit: black
        MarkupCase{"x'", "x", "7", 0},                // a last apostrophe: black
        MarkupCase{"x`", "x", "7", 7},                // a last backquote: nothing
        MarkupCase{"a`9b`xc``d", "abcd", "7777", 7},  // other backquote codes print nothing
        MarkupCase{"''x", "x", "0", 0},               // the argument is consumed
        MarkupCase{"Go`1", "Go? (y/n)", "77777EFEFF", 15},
        MarkupCase{"'CA.TRN`2", "A.TRN already exists! Overwrite? (y/n)",
                   "CCCCC" + std::string(29, 'C') + "ECECC", 15}));

TEST(Markup, LineEndCodesStartNewRows) {
  SessionRig rig;
  showMarkup(rig.console, "`0ab`0`0cd");
  EXPECT_EQ("", rig.row(1)) << "at the start of a line it leaves an empty line";
  EXPECT_EQ("ab", rig.row(2));
  EXPECT_EQ("", rig.row(3));
  EXPECT_EQ("cd", rig.row(4));
  EXPECT_EQ(3, rig.console.screen().cursorRow());
  EXPECT_EQ(2, rig.console.screen().cursorCol());
}

struct AnswerCase {
  std::string commandSwitch;
  std::vector<Key> keys;
  char answer;
  std::size_t keysLeft;
};

TEST(AskYesNo, AnswersByTheYOrNKeyAndEchoesTheAnswer) {
  const Key y = keyForCharacter('y'), n = keyForCharacter('n');
  const AnswerCase cases[] = {
      {"", {y}, 'y', 0},
      {"", {n, y}, 'n', 1},
      {"", {keyForCharacter('Y')}, 'y', 0},                 // Shift
      {"", {{scan::kY, 25}}, 'y', 0},                       // Ctrl+Y: the key counts
      {"", {{scan::kN, 0}}, 'n', 0},                        // Alt+N
      {"", {keyForCharacter('x'), {scan::kEsc, 27}, keyForCharacter('\r'), {scan::kUp, 0}, y}, 'y', 0},
      {"", {}, 'n', 0},                                     // the input has ended
      {"", {keyForCharacter('x')}, 'n', 0},
      {"CQ", {y}, 'n', 1},                                  // Q answers at once
      {"C:Q", {y}, 'n', 1},
      {"Q", {y}, 'y', 0},                                   // a command letter is no subcommand
      {"CW", {y}, 'y', 0},
  };
  for (const AnswerCase& c : cases) {
    SessionRig rig;
    const Dialog dialog(rig.console, parseSwitch(c.commandSwitch).answerNo);
    for (const Key& key : c.keys) rig.keys.press(key);
    showMarkup(rig.console, "'CDelete it`1");
    EXPECT_EQ(c.answer, dialog.askYesNo()) << c.commandSwitch << " " << c.keys.size();
    EXPECT_EQ(std::string("Delete it? (y/n) ") + c.answer, rig.row(1)) << c.commandSwitch;
    EXPECT_EQ(kBrightWhite, rig.foreground(1, 18)) << "the echo is bright white after the tail";
    EXPECT_EQ(1, rig.console.screen().cursorRow()) << "the echo ends the line";
    EXPECT_EQ(0, rig.console.screen().cursorCol());
    EXPECT_EQ(c.keysLeft, rig.keys.pending()) << c.commandSwitch;
  }
}

// A name placed into a question shows as it is, whatever it holds; the
// program's own texts around it keep their codes.
TEST(AskAboutName, ShowsTheNameLiterally) {
  for (const std::string name : {"IT'S.NES", "A`0B.HDR", "X'", "Q`", "'F'0.TRN"}) {
    SessionRig rig;
    rig.keys.type("y");
    EXPECT_EQ('y', Dialog(rig.console, false).askAboutName("`0'C", name, "`2"));
    EXPECT_EQ("", rig.row(1));
    EXPECT_EQ(name + " already exists! Overwrite? (y/n) y", rig.row(2)) << name;
    EXPECT_EQ(std::string(name.size() + 29, 'C') + "ECECCF", rig.foregrounds(2, name.size() + 35)) << name;
  }
}

}  // namespace
}  // namespace quarvo::testing

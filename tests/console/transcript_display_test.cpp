#include "console/transcript_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/script_keyboard.h"
#include "console/virtual_clock.h"
#include "driver/program.h"
#include "host/builtin_interpreter.h"
#include "host/posix_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo {
namespace {

// Keys from a script; remembers what the transcript held each time the
// program waited for one, i.e. what a reader of the pipe saw.
class WatchingKeyboard final : public Keyboard {
 public:
  WatchingKeyboard(ScriptKeyboard& script, const std::string& transcript)
      : script_(script), transcript_(transcript) {}
  std::optional<Key> next(double timeoutSeconds) override {
    seenAtWaits.push_back(transcript_);
    return script_.next(timeoutSeconds);
  }
  bool ended() const override { return script_.ended(); }
  std::vector<std::string> seenAtWaits;

 private:
  ScriptKeyboard& script_;
  const std::string& transcript_;
};

struct TranscriptConsole {
  std::string out;
  VirtualClock clock;
  ScriptKeyboard script{clock};
  WatchingKeyboard keyboard{script, out};
  TranscriptDisplay display{[this](std::string_view text) { out += text; }};
  Console console{display, keyboard, clock};
};

TEST(TranscriptDisplay, AQuestionShowsBeforeTheWaitAndItsRowIsNotRepeated) {
  TranscriptConsole t;
  t.script.type("y");
  t.console.printLine("Filename: GAME.NES");
  t.console.print("Remove junk? (y/n) ");
  t.console.readKey();
  t.console.printLine("y");
  t.console.print("Truncate? (y/n) ");
  t.console.readKey();  // the input has ended
  t.console.printLine("n");
  t.console.finish();
  EXPECT_EQ((std::vector<std::string>{
                "Filename: GAME.NES\nRemove junk? (y/n) ",
                "Filename: GAME.NES\nRemove junk? (y/n) y\nTruncate? (y/n) ",
            }),
            t.keyboard.seenAtWaits);
  EXPECT_EQ("Filename: GAME.NES\nRemove junk? (y/n) y\nTruncate? (y/n) n\n", t.out);
}

TEST(TranscriptDisplay, TwoWaitsOnOneRowAddOnlyTheNewPart) {
  TranscriptConsole t;
  t.console.print("First? ");
  t.console.readKey();
  t.console.print("Second? ");
  t.console.readKey();
  t.console.finish();
  EXPECT_EQ("First? Second? \n", t.out);  // what went out at a wait stays out
}

// A line longer than a row wraps on the screen but stays one line in the
// transcript, blanks at the wrap included, also when it scrolls off; a line
// of exactly 80 characters is one line too.
TEST(TranscriptDisplay, ALineLongerThanARowStaysOneLine) {
  TranscriptConsole t;
  const std::string longLine = std::string(79, 'a') + "  " + std::string(90, 'b');
  const std::string exact(80, 'c');
  t.console.printLine(longLine);
  t.console.printLine(exact);
  for (int i = 0; i < 30; ++i) t.console.printLine("row " + std::to_string(i));
  t.console.printLine(longLine);
  t.console.finish();
  std::string expected = longLine + "\n" + exact + "\n";
  for (int i = 0; i < 30; ++i) expected += "row " + std::to_string(i) + "\n";
  EXPECT_EQ(expected + longLine + "\n", t.out);
}

TEST(TranscriptDisplay, EveryRowGoesOutOnceWhenTheScreenScrolls) {
  TranscriptConsole t;
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    t.console.printLine("line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\n";
    if (i == 30) t.console.readKey();  // rows already out must not come again
  }
  t.console.finish();
  EXPECT_EQ(expected, t.out);
}

TEST(TranscriptDisplay, APartRowOutAtAWaitIsFinishedWhenItScrollsOff) {
  TranscriptConsole t;
  for (int i = 1; i <= 24; ++i) t.console.printLine("row " + std::to_string(i));
  t.console.print("Overwrite? (y/n) ");  // on the bottom row
  t.console.readKey();
  t.console.printLine("n");     // scrolls the screen
  t.console.printLine("next");  // and again
  t.console.finish();
  EXPECT_EQ(t.keyboard.seenAtWaits.back() + "n\nnext\n", t.out);
}

TEST(TranscriptDisplay, ClearingWritesTheScreenDownToItsLastOutput) {
  struct Case {
    const char* name;
    void (*write)(Console&);
    const char* expected;
  };
  const Case cases[] = {
      {"blank rows passed by line ends stay",
       [](Console& c) { c.printLine("Title"); c.printLine(); }, "Title\n\n"},
      {"rows never written do not",
       [](Console& c) { c.printLine("Title"); }, "Title\n"},
      {"an unfinished row counts", [](Console& c) { c.print("half"); }, "half\n"},
      {"trailing blanks are trimmed, coloured ones too",
       [](Console& c) { c.setColor(14, 1); c.printLine("bar   "); }, "bar\n"},
      {"a row blanked and rewritten shows its last text",
       [](Console& c) { c.printLine(std::string(30, ' ')); c.print("\x1e" "16kB ROM pages"); c.printLine(); },
       "16kB ROM pages\n"},
      {"text placed low on the screen keeps the rows above it",
       [](Console& c) { c.locate(3, 5); c.print("x"); c.locate(1, 1); }, "\n\n    x\n"},
      {"CP437 glyphs come out in UTF-8",
       [](Console& c) { c.printLine(Cp437Text{"\x82\x01\xdb"}); }, "\xc3\xa9\xe2\x98\xba\xe2\x96\x88\n"},
      {"code 0 is a blank, 127 the house, inside plain text",
       [](Console& c) { c.printLine(Cp437Text{std::string_view("a\0b\x7f" "c", 5)}); }, "a b\xe2\x8c\x82" "c\n"},
      {"nothing written, nothing out", [](Console&) {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptConsole t;
    c.write(t.console);
    t.console.clearScreen();
    t.console.printLine("after");
    t.console.finish();
    EXPECT_EQ(std::string(c.expected) + "after\n", t.out);
  }
}

TEST(TranscriptDisplay, RowsOutAtAWaitAreNotRepeatedWhenTheScreenIsCleared) {
  TranscriptConsole t;
  t.console.printLine("Quarvo");
  t.console.printLine();
  t.console.print("Press any key for more.");
  t.console.readKey();
  t.console.clearScreen();
  t.console.printLine("Subcommands:");
  t.console.finish();
  EXPECT_EQ("Quarvo\n\nPress any key for more.\nSubcommands:\n", t.out);
}

// The whole program with its output in a pipe and no keys to read: the usage
// pages go out as text, the wait for a key between them goes on at once.
TEST(TranscriptDisplay, UsagePagesOfAWholeRunWithInputAtItsEnd) {
  testing::TempDir dir;
  TranscriptConsole t;
  PosixFileSystem fs(PosixFileSystem::Options{dir.path().string(), {}});
  BuiltinInterpreter interpreter(fs);
  CapturedStreams streams;
  Session session(t.console, fs, interpreter, streams);
  EXPECT_EQ(2, runProgram(session, {}));
  ASSERT_EQ(1u, t.keyboard.seenAtWaits.size());
  EXPECT_TRUE(t.keyboard.seenAtWaits[0].ends_with("\n\nPress any key for more.")) << t.keyboard.seenAtWaits[0];
  EXPECT_TRUE(t.out.starts_with("Quarvo v3.b   iNES ROM-imagetool for Linux terminals\n\n")) << t.out;
  EXPECT_NE(std::string::npos, t.out.find("Press any key for more.\nQuarvo v3.b"));
  EXPECT_TRUE(t.out.ends_with("\nSubcommands can be combined, so something like -shfw is valid.\n")) << t.out;
  EXPECT_EQ(std::string::npos, t.out.find('\x1b'));
}

}  // namespace
}  // namespace quarvo

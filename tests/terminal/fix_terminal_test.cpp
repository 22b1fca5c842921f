// The fix in a real terminal (tmux): with its lines in a file and standard
// error on the terminal, one progress line, rewritten in place, that ends
// with the whole count; with standard error in a file, nothing of it there.

#include <gtest/gtest.h>

#include <sstream>

#include "fixer/fix_fixtures.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

constexpr int kImages = 300;

// Counts newline characters, so empty text gives 0 and a last line without its newline is not
// counted.
int lineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Leaves kImages images and their database in `dir`; both tests need it done before the program
// starts.
void writeSet(const TempDir& dir) {
  std::string entries;
  for (int i = 0; i < kImages; ++i) {
    const Game game{.seed = i + 1, .prgPages = 1, .chrPages = 1, .mapper = 1};
    entries += nstEntry(game);
    ImageBuilder image = rightImage(game);
    // Every third image, 100 of the 300, differs from its database entry in bit 0 of byte 6.
    if (i % 3 == 0) image.flipBits(6, 0x01);
    // Counting from 1000 keeps the names equally long, game1000 to game1299, so name order is
    // number order.
    dir.write("game" + std::to_string(1000 + i) + ".nes", image.build());
  }
  dir.writeText("db.xml", nstDatabase(entries));
}

TEST(FixInTerminal, OneProgressLineOnStandardErrorWhileTheLinesGoToAFile) {
  QUARVO_SKIP_WITHOUT_TMUX();
  TempDir record;
  QuarvoTerminal t({.environment = {{"QUARVO_DATABASE", "db.xml"}}});
  writeSet(t.dir);
  ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
  // Recording starts before the program does, because the first progress text is overwritten and
  // can't be read off the final screen.
  t.tmux.recordOutput(record / "pane");
  t.startProgram("-f '*.nes' > out.txt");
  const std::string last = "300 of 300 images";
  auto end = t.waitForShellBelow(last);
  ASSERT_TRUE(end) << t.tmux.lastScreen().dump();
  t.tmux.stopRecording();
  const int row = end->findRow(last);
  EXPECT_TRUE(end->row(row).starts_with(last)) << end->row(row);
  // The end has 17 characters, "0 of 300 images: game1000.nes" 29: unless the rest is blanked, a
  // name would stay behind it.
  EXPECT_EQ(std::string::npos, end->row(row).find(".nes")) << "the end names no image";
  EXPECT_TRUE(end->row(row + 1).starts_with("quarvo-test$")) << "the shell takes over on the next line";
  EXPECT_EQ(0, end->findRow("fixed ")) << "the lines went to the file";
  const auto outcome = t.outcome();
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
  const std::string lines = fileText(t.dir / "out.txt");
  EXPECT_EQ(kImages, lineCount(lines));
  EXPECT_EQ(std::string::npos, lines.find("images")) << "no progress among the lines";
  const std::string written = fileText(record / "pane");
  EXPECT_NE(std::string::npos, written.find("\r0 of 300 images: game1000.nes")) << written;
  EXPECT_NE(std::string::npos, written.find("\r" + last)) << written;
  // The rewriting relies on carriage returns alone.
  EXPECT_EQ(std::string::npos, written.find('\x1b')) << "no escape sequences";
}

TEST(FixInTerminal, NothingOfTheProgressInAFile) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t({.environment = {{"QUARVO_DATABASE", "db.xml"}}});
  writeSet(t.dir);
  // The shell drops the empty quotes, so "done-here" matches echo's output and not the typed
  // command.
  t.startProgram("-f:n '*.nes' 2> err.txt > out.txt; echo done\"\"-here");
  ASSERT_TRUE(t.tmux.waitForText("done-here")) << t.tmux.lastScreen().dump();
  EXPECT_EQ("", fileText(t.dir / "err.txt"));
  EXPECT_EQ(kImages, lineCount(fileText(t.dir / "out.txt")));
}

}  // namespace
}  // namespace quarvo::testing

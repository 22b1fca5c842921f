// Every command of the real binary in a real terminal (tmux, 80x25): what the
// user sees, row by row and in the program's colours, as keys are typed, the
// files afterwards byte for byte, and the shell taking the terminal back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/image_builder.h"
#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

using Runs = std::vector<TmuxSession::Run>;
using Screen = TmuxSession::Screen;

constexpr int kWhite = ansi::kBrightWhite;
constexpr int kRed = ansi::kLightRed;
constexpr int kYellow = ansi::kYellow;
constexpr int kBlack = ansi::kBlack;

// Text in the program's colours on black: normal text, warnings, key names
// and the answers y and n.
TmuxSession::Run white(const std::string& text) { return {text, kWhite, kBlack}; }
TmuxSession::Run red(const std::string& text) { return {text, kRed, kBlack}; }
TmuxSession::Run yellow(const std::string& text) { return {text, kYellow, kBlack}; }

// A question row: the question, its tail "? (y/n) " with y and n in
// yellow, and the answer echoed ("" while it waits: the blank after the
// tail is then the row's last and not kept).
Runs questionRow(const std::string& question, const std::string& answer) {
  return {white(question + "? ("), yellow("y"), white("/"), yellow("n"), white(answer.empty() ? ")" : ") " + answer)};
}

// Text padded with blanks to a width: a highlight bar.
std::string bar(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }
TmuxSession::Run highlight(const std::string& text) { return {text, kYellow, ansi::kBlue}; }

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

Bytes concat(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// The files the program left, leaving out what the test's shell wrote.
std::vector<std::string> programFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.names();
  std::erase_if(names, [](const std::string& n) { return n.starts_with("modes.") || n == "status"; });
  return names;
}

// Waits for text to show; the test fails with the last screen when it does not.
std::optional<Screen> waitFor(QuarvoTerminal& t, const std::string& text) {
  auto screen = t.tmux.waitForText(text);
  if (!screen) ADD_FAILURE() << "no \"" << text << "\" on the screen\n" << t.tmux.lastScreen().dump();
  return screen;
}

// Ends the test's run: the shell's prompt below `lastText` (the screen, as
// the program left it, is returned), the exit status the shell saw, and the
// terminal back in the modes it had before, echoing what is typed.
// An empty lastText: the program cleared its screen, the prompt is on row 1.
std::optional<Screen> expectShellBack(QuarvoTerminal& t, const std::string& lastText, int status) {
  const auto promptOnTop = [](const Screen& s) { return s.row(1) + " " == TmuxSession::kPrompt && s.cursorRow == 1; };
  auto screen = lastText.empty() ? t.tmux.waitUntil(promptOnTop) : t.waitForShellBelow(lastText);
  if (!screen) {
    ADD_FAILURE() << "no shell prompt below \"" << lastText << "\"\n" << t.tmux.lastScreen().dump();
    return screen;
  }
  const auto outcome = t.outcome();
  EXPECT_EQ(status, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_NE(0, t.tmux.lastScreen().findRow(std::string(TmuxSession::kPrompt) + "echo $? > status"))
      << "the command typed is not echoed\n" << t.tmux.lastScreen().dump();
  return screen;
}

const char* const kTitle = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

// Rows from row 1 down: bright white on black, "" an empty row.
void expectWhiteRows(const Screen& screen, const std::vector<std::string>& rows) {
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    const std::string& text = rows[static_cast<std::size_t>(r - 1)];
    EXPECT_EQ(text.empty() ? Runs{} : Runs{white(text)}, screen.runs(r)) << "row " << r;
  }
}

// Both pages, every row, with the light grey hint between them; Esc alone
// turns the page (it must not be held as the start of a longer sequence).
TEST(CommandsInTerminal, UsagePagesTurnedByAKey) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.startProgram("");
  auto page1 = waitFor(t, "Press any key for more.");
  ASSERT_TRUE(page1);
  expectWhiteRows(*page1, {
      kTitle,
      "",
      "Please read the documentation (Quarvo.txt) before using this program,",
      "it contains important stuff.",
      "",
      "Usage: Quarvo [command[subcommand(s)]] [[drive:][path]filename]",
      "   or: Quarvo [[drive:][path]filename] [command[subcommand(s)]]",
      "",
      "Wildcards (* and ?) are supported in the filename and even in the last",
      "directory of the path! If no file-extension is given, .NES is assumed.",
      "",
      "commands:",
      "-c   Check and repair header and filesize. (default)",
      "-d   Check for and truncate duplicate (V)ROM pages.",
      "-e   Edit the header.",
      "-j   Join .NES file.",
      "-s   Split .NES file.",
      "",
  });
  EXPECT_EQ((Runs{{"Press any key for more.", ansi::kLightGrey, kBlack}}), page1->runs(19));
  EXPECT_EQ(19, page1->cursorRow);  // right after the hint
  EXPECT_EQ(24, page1->cursorCol);

  t.tmux.sendKeys({"Escape"});
  auto page2 = expectShellBack(t, "Subcommands can be combined", 2);
  ASSERT_TRUE(page2);
  expectWhiteRows(*page2, {
      kTitle,
      "",
      "Subcommands:",
      "-c:e   Identical to -c, but you won't be asked if you want to edit the header.",
      "-d:a   Identical to -d, but files are truncated without asking.",
      "-j:h   Apply .HDR file to .NES file.",
      "   t   Apply .TRN file to .NES file.",
      "-s:h   Split .HDR file from .NES file.",
      "   t   Split .TRN file from .NES file.",
      "   p   Split .PRG file from .NES file.",
      "   c   Split .CHR file from .NES file.",
      "   f   Split .FTR file from .NES file.",
      "",
      "General Subcommands:",
      "   b   No back-ups will be made.",
      "   q   Automatically answer \"no\" to all questions.",
      "   w   Wait for keypress before proceeding with next file when using wildcards.",
      "",
      "Subcommands can be combined, so something like -shfw is valid.",
  });
  EXPECT_EQ(20, page2->findRow(TmuxSession::kPrompt));
}

TEST(CommandsInTerminal, CheckRemovesJunkTruncatesTheFooterAndKeepsABackup) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  // Mapper 0x41 with the VS Unisystem bit, a reserved bit, and junk in
  // bytes 8-15; a footer of 100 bytes.
  const Bytes footer(100, 0xEE);
  const Bytes image = ImageBuilder()
                          .pages(2, 1)
                          .mapper(0x41)
                          .flags7(0x03)
                          .reserved({'J', 'U', 'N', 'K', 0, 0, 0, 0x7F})
                          .footer(footer)
                          .build();
  const Bytes body = slice(image, 16, 2 * 16384 + 8192);
  t.dir.write("GAME.NES", image);
  t.startProgram("game");

  auto junk = waitFor(t, "Remove it? (y/n)");
  ASSERT_TRUE(junk);
  EXPECT_EQ(Runs{white(kTitle)}, junk->runs(1));
  EXPECT_EQ(Runs{white("Filename: GAME.NES (41076 Bytes in size)")}, junk->runs(3));
  EXPECT_EQ(Runs{white("Hardware Type    : VS Unisystem")}, junk->runs(11));
  EXPECT_EQ(Runs{white("65  Irem H3001            Aisenshi no Oshiete, Daiku no Gensan, Parman 2")}, junk->runs(14));
  EXPECT_EQ(Runs{red("Reserved space   :")}, junk->runs(16));
  EXPECT_EQ(Runs{red(".JUNK...⌂")}, junk->runs(17));  // bits 1-3 of byte 7, then bytes 8-15
  EXPECT_EQ(Runs{red("There is junk in the reserved space of the header!")}, junk->runs(19));
  EXPECT_EQ(questionRow("Remove it", ""), junk->runs(20));
  EXPECT_EQ(20, junk->cursorRow);
  EXPECT_EQ(18, junk->cursorCol);

  t.tmux.sendKeys({"y"});
  auto mapper = waitFor(t, "Change it? (y/n)");
  ASSERT_TRUE(mapper);
  EXPECT_EQ(questionRow("Remove it", "y"), mapper->runs(20));
  EXPECT_EQ(Runs{white("The junk has been removed!")}, mapper->runs(22));
  EXPECT_EQ(Runs{red("However, the Mapper-type may be incorrect.")}, mapper->runs(23));
  EXPECT_EQ(questionRow("Change it", ""), mapper->runs(24));

  t.tmux.sendKeys({"y"});
  auto truncate = waitFor(t, "Truncate the file? (y/n)");
  ASSERT_TRUE(truncate);
  // The screen has scrolled: the questions stand at its bottom.
  EXPECT_EQ(questionRow("Change it", "y"), truncate->runs(21));
  EXPECT_EQ(Runs{red("This file is 100 bytes longer than specified in the header,")}, truncate->runs(23));
  EXPECT_EQ(Runs{red("possibly this is a Footer you want to keep.")}, truncate->runs(24));
  EXPECT_EQ(questionRow("Truncate the file", ""), truncate->runs(25));
  EXPECT_EQ(25, truncate->cursorRow);
  EXPECT_EQ(26, truncate->cursorCol);

  t.tmux.sendKeys({"y"});
  ASSERT_TRUE(waitFor(t, "Edit this header? (y/n)"));
  t.tmux.sendKeys({"n"});
  auto end = expectShellBack(t, "Edit this header? (y/n) n", 0);
  ASSERT_TRUE(end);
  const int last = end->findRow("Edit this header? (y/n) n");
  EXPECT_EQ(questionRow("Edit this header", "n"), end->runs(last));
  EXPECT_EQ(questionRow("Truncate the file", "y"), end->runs(last - 2));
  EXPECT_EQ((Runs{{"quarvo-test$", -1, -1}}), end->runs(last + 1));  // in the shell's own colours

  // Junk and mapper nibble cleared in place first, so the backup has them
  // cleared too; the footer is gone only from the rebuilt image.
  const Bytes repaired = {'N', 'E', 'S', 0x1A, 2, 1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(concat({repaired, body}), t.dir.read("GAME.NES"));
  EXPECT_EQ(concat({repaired, body, footer}), t.dir.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), programFiles(t.dir));
}

// Arrows move, Enter flips a flag, a mapper number typed in ends by itself
// after three digits (one cancelled first), S saves: header bytes 6 and 7 only, byte 7 keeping
// its bits 1-3 and the untouched VS Unisystem bit.
TEST(CommandsInTerminal, EditorChangesAFlagAndTheMapperAndSaves) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes image = makeImage({.prgPages = 1, .chrPages = 1, .mapper = 1, .byte6Flags = 1, .byte7Low = 0x05});
  t.dir.write("GAME.NES", image);
  t.startProgram("-e game");
  auto start = waitFor(t, "]estore original values");
  ASSERT_TRUE(start);
  EXPECT_EQ((Runs{white("["), yellow("UP"), white("],["), yellow("DOWN"), white("]: move through items   ["),
                  yellow("LEFT"), white("],["), yellow("RIGHT"), white("]: move through values")}),
            start->runs(16));
  EXPECT_EQ((Runs{white("["), yellow("S"), white("]ave and quit   ["), yellow("ESC"), white("]/["), yellow("Q"),
                  white("]uit without save   ["), yellow("R"), white("]estore original values")}),
            start->runs(18));

  const auto rowBecomes = [&](int row, const Runs& runs) {
    auto screen = t.tmux.waitUntil([&](const Screen& s) { return s.runs(row) == runs; });
    EXPECT_TRUE(screen) << "row " << row << "\n" << t.tmux.lastScreen().dump();
    return screen;
  };
  t.tmux.sendKeys({"Down", "Enter"});
  auto battery = rowBecomes(8, {highlight("Battery RAM      : Yes")});
  ASSERT_TRUE(battery);
  EXPECT_EQ(Runs{white("512-Byte Trainer : No")}, battery->runs(7));

  // Through the trainer to the mapper, wrapping; an entry that Backspace
  // (the terminal's DEL) cancels leaves the mapper as it was.
  t.tmux.sendKeys({"Up", "Up", "Enter", "2"});
  ASSERT_TRUE(rowBecomes(14, {highlight(bar("2", 77))}));
  t.tmux.sendKeys({"BSpace"});
  ASSERT_TRUE(rowBecomes(14, {highlight(bar("1   Nintendo MMC1         many games", 77))}));
  t.tmux.sendKeys({"Enter"});
  auto entry = t.tmux.waitUntil([](const Screen& s) { return s.row(14).empty() && s.background(14, 1) == ansi::kBlue; });
  ASSERT_TRUE(entry) << t.tmux.lastScreen().dump();
  EXPECT_EQ(Runs{highlight("Mapper           :")}, entry->runs(12));
  EXPECT_EQ(Runs{white("Battery RAM      : Yes")}, entry->runs(8));
  EXPECT_EQ(Runs{highlight(bar("", 77))}, entry->runs(14));
  EXPECT_EQ(14, entry->cursorRow);
  EXPECT_EQ(1, entry->cursorCol);
  t.tmux.type("10");
  auto digits = rowBecomes(14, {highlight(bar("10", 77))});
  ASSERT_TRUE(digits);
  EXPECT_EQ(3, digits->cursorCol);
  t.tmux.type("0");
  auto mapper = rowBecomes(14, {highlight(bar("100 Buggy Nesticle MMC3   games hacked for Nesticle", 77))});
  ASSERT_TRUE(mapper);
  EXPECT_EQ(Runs{highlight("Nr  Chipset               Used in")}, mapper->runs(13));

  t.tmux.sendKeys({"S"});
  expectShellBack(t, "", 0);
  Bytes expected = image;
  expected[6] = 0x43;  // mapper low nibble 4, battery, vertical
  expected[7] = 0x65;  // mapper high nibble 6, bit 2 and VS Unisystem kept
  EXPECT_EQ(expected, t.dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, programFiles(t.dir));
}

// The highlight is yellow on blue over the columns its line blanks: 30 for
// the ROM pages, 31 for the VROM pages, the flag lines' text, and the mapper
// line over 77; the line left behind is bright white on black again.
TEST(CommandsInTerminal, EditorHighlightCoversTheColumnsItsLineBlanks) {
  QUARVO_SKIP_WITHOUT_TMUX();
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1});
  const Bytes bareHeader = slice(image, 0, 16);  // page counts editable
  struct Case {
    const char* name;
    const Bytes& file;
    std::vector<std::string> keys;
    std::vector<std::pair<int, Runs>> rows;
  };
  const Case cases[] = {
      {"bare header: the ROM pages", bareHeader, {},
       {{5, {highlight(bar("16kB ROM pages   : 2 (32kB)", 30))}}, {6, {white("8kB VROM pages   : 1 (8kB)")}}}},
      {"bare header, Down: the VROM pages", bareHeader, {"Down"},
       {{6, {highlight(bar("8kB VROM pages   : 1 (8kB)", 31))}}, {5, {white("16kB ROM pages   : 2 (32kB)")}}}},
      {"image: the trainer", image, {}, {{7, {highlight("512-Byte Trainer : No     ")}}}},
      {"image, Down: the battery", image, {"Down"},
       {{8, {highlight("Battery RAM      : No ")}}, {7, {white("512-Byte Trainer : No")}}}},
      {"image, Up: the mapper block", image, {"Up"},
       {{12, {highlight("Mapper           :")}},
        {13, {highlight("Nr  Chipset               Used in")}},
        {14, {highlight(bar("1   Nintendo MMC1         many games", 77))}},
        {7, {white("512-Byte Trainer : No")}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuarvoTerminal t;
    t.dir.write("GAME.NES", c.file);
    t.startProgram("-e game");
    ASSERT_TRUE(waitFor(t, "]estore original values"));
    t.tmux.sendKeys(c.keys);
    const auto shown = [&](const Screen& s) {
      return std::all_of(c.rows.begin(), c.rows.end(), [&](const auto& r) { return s.runs(r.first) == r.second; });
    };
    if (!t.tmux.waitUntil(shown)) {
      for (const auto& [row, runs] : c.rows) EXPECT_EQ(runs, t.tmux.lastScreen().runs(row)) << "row " << row;
    }
    t.tmux.sendKeys({"q"});
    expectShellBack(t, "Program aborted.", 1);
    EXPECT_EQ(c.file, t.dir.read("GAME.NES"));
  }
}

// With subcommand a: the progress lines only, then the truncation; the
// trainer and the footer are carried over, the old image stays as the backup.
TEST(CommandsInTerminal, DuplicatesAreTruncatedWithoutAsking) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes trainer(512, 0x5A);
  const Bytes prgPage = slice(makeImage({.prgPages = 1, .chrPages = 0}), 16, 16384);
  const Bytes chrPage = slice(makeImage({.prgPages = 0, .chrPages = 1}), 16, 8192);
  const Bytes footer(10, 0xF0);
  const Bytes image = ImageBuilder()
                          .trainer(trainer)
                          .prg(concat({prgPage, prgPage, prgPage, prgPage}))
                          .chr(concat({chrPage, chrPage}))
                          .footer(footer)
                          .build();
  t.dir.write("GAME.NES", image);
  t.startProgram("-d:a game");
  auto end = expectShellBack(t, "GAME.NES succesfully truncated!", 0);
  ASSERT_TRUE(end);
  expectWhiteRows(*end, {
      kTitle,
      "",
      "Filename: GAME.NES (82458 Bytes in size)",
      "",
      "16kB ROM pages   : 4 (64kB)",
      "8kB VROM pages   : 2 (16kB)",
      "",
      "Comparing ROM: Pages 0 - 1 with Pages 2 - 3",
      "Comparing ROM: Pages 0 - 0 with Pages 1 - 1",
      "Comparing VROM: Pages 0 - 0 with Pages 1 - 1",
      "",
      "Truncating...",
      "GAME.NES succesfully truncated!",
  });
  const Bytes truncated = {'N', 'E', 'S', 0x1A, 1, 1, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(concat({truncated, trainer, prgPage, chrPage, footer}), t.dir.read("GAME.NES"));
  EXPECT_EQ(image, t.dir.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), programFiles(t.dir));
}

// Every part byte for byte; an existing header part is asked about in light
// red and kept on n, replaced on y, and the other parts are written either way.
TEST(CommandsInTerminal, SplitWritesEveryPartAndAsksBeforeOverwriting) {
  QUARVO_SKIP_WITHOUT_TMUX();
  const Bytes footer(100, 0xEE);
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1, .trainer = true, .mapper = 4, .footer = footer});
  const Bytes oldHeaderPart = {'o', 'l', 'd'};
  struct Case {
    const char* answer;
    Bytes headerPart;
  };
  const Case cases[] = {{"n", oldHeaderPart}, {"y", slice(image, 0, 16)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    QuarvoTerminal t;
    t.dir.write("GAME.NES", image);
    t.dir.write("GAME.HDR", oldHeaderPart);
    t.startProgram("-s game");
    auto question = waitFor(t, "GAME.HDR already exists! Overwrite? (y/n)");
    ASSERT_TRUE(question);
    const int row = question->findRow("GAME.HDR already exists!");
    EXPECT_EQ((Runs{red("GAME.HDR already exists! Overwrite? ("), yellow("y"), red("/"), yellow("n"), red(")")}),
              question->runs(row));
    t.tmux.sendKeys({c.answer});
    auto end = expectShellBack(t, "GAME.NES succesfully split!", 0);
    ASSERT_TRUE(end);
    EXPECT_EQ((Runs{red("GAME.HDR already exists! Overwrite? ("), yellow("y"), red("/"), yellow("n"), red(") "),
                    white(c.answer)}),
              end->runs(row));
    EXPECT_EQ(Runs{white("GAME.NES succesfully split!")}, end->runs(row + 1));

    EXPECT_EQ(c.headerPart, t.dir.read("GAME.HDR"));
    EXPECT_EQ(slice(image, 16, 512), t.dir.read("GAME.TRN"));
    EXPECT_EQ(slice(image, 16 + 512, 2 * 16384), t.dir.read("GAME.PRG"));
    EXPECT_EQ(slice(image, 16 + 512 + 2 * 16384, 8192), t.dir.read("GAME.CHR"));
    EXPECT_EQ(footer, t.dir.read("GAME.FTR"));
    EXPECT_EQ(image, t.dir.read("GAME.NES"));
    EXPECT_EQ((std::vector<std::string>{"GAME.CHR", "GAME.FTR", "GAME.HDR", "GAME.NES", "GAME.PRG", "GAME.TRN"}),
              programFiles(t.dir));
  }
}

// No header part: the header is made up from the part sizes, and the
// question to edit it opens the editor on the joined image.
TEST(CommandsInTerminal, JoinMakesUpAHeaderAndOffersToEditIt) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes prg = slice(makeImage({.prgPages = 2, .chrPages = 0}), 16, 2 * 16384);
  const Bytes chr = slice(makeImage({.prgPages = 0, .chrPages = 1}), 16, 8192);
  t.dir.write("GAME.PRG", prg);
  t.dir.write("GAME.CHR", chr);
  t.startProgram("-j game");
  auto question = waitFor(t, "Edit this header? (y/n)");
  ASSERT_TRUE(question);
  const int row = question->findRow("Edit this header? (y/n)");
  EXPECT_EQ(Runs{white("GAME.NES succesfully created!")}, question->runs(row - 2));
  EXPECT_EQ(questionRow("Edit this header", ""), question->runs(row));

  t.tmux.sendKeys({"y"});
  auto editor = waitFor(t, "]estore original values");
  ASSERT_TRUE(editor);
  EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", editor->row(3));
  EXPECT_EQ("16kB ROM pages   : 2 (32kB)", editor->row(5));
  EXPECT_EQ("8kB VROM pages   : 1 (8kB)", editor->row(6));
  EXPECT_EQ("0   -                     16/32kB ROM + 8kB VROM games", editor->row(14));
  t.tmux.sendKeys({"Down", "Down", "Right"});
  ASSERT_TRUE(t.tmux.waitUntil([](const Screen& s) {
    return s.runs(9) == Runs{highlight("Mirroring        : Vertical  ")};
  })) << t.tmux.lastScreen().dump();
  t.tmux.sendKeys({"s"});
  expectShellBack(t, "", 0);

  const Bytes header = {'N', 'E', 'S', 0x1A, 2, 1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(concat({header, prg, chr}), t.dir.read("GAME.NES"));
  EXPECT_EQ(prg, t.dir.read("GAME.PRG"));
  EXPECT_EQ(chr, t.dir.read("GAME.CHR"));
  EXPECT_EQ((std::vector<std::string>{"GAME.CHR", "GAME.NES", "GAME.PRG"}), programFiles(t.dir));  // no temporary header
}

// Between the files of a wildcard walk: the prompt in its colours, and what
// each way of answering it does. Quitting leaves no listing file behind.
TEST(CommandsInTerminal, WildcardWalkAsksToGoOnBetweenFiles) {
  QUARVO_SKIP_WITHOUT_TMUX();
  const Runs windowPrompt = {white("Press ["), yellow("ESC"), white("] or ["), yellow("Q"),
                             white("] within 2 seconds to quit or any other key to continue.")};
  const Runs keyPrompt = {white("Press ["), yellow("ESC"), white("] or ["), yellow("Q"),
                          white("] to quit or any other key to continue with the next file.")};
  struct Case {
    const char* name;
    const char* subcommands;
    std::vector<std::string> keys;
    bool goesOn;
  };
  const Case cases[] = {
      {"Esc quits", "e", {"Escape"}, false},
      {"q quits", "e", {"q"}, false},
      {"another key goes on at once", "e", {"x"}, true},
      {"no key: the window closes by itself", "e", {}, true},
      {"w: an arrow goes on", "ew", {"Right"}, true},
      {"w: Q quits", "ew", {"Q"}, false},
  };
  const Bytes first = makeImage({.prgPages = 1, .chrPages = 0});
  const Bytes second = makeImage({.prgPages = 2, .chrPages = 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool waitsForAKey = std::string(c.subcommands).find('w') != std::string::npos;
    QuarvoTerminal t;
    t.dir.write("A.NES", first);
    t.dir.write("B.NES", second);
    t.startProgram(std::string("-c:") + c.subcommands + " '*.nes'");
    auto prompt = waitFor(t, "Press [ESC] or [Q]");
    ASSERT_TRUE(prompt);
    const auto shownAt = std::chrono::steady_clock::now();
    const int row = prompt->findRow("Press [ESC] or [Q]");
    EXPECT_EQ(waitsForAKey ? keyPrompt : windowPrompt, prompt->runs(row));
    EXPECT_EQ("Filename: A.NES (16400 Bytes in size)", prompt->row(3));
    EXPECT_EQ(row, prompt->cursorRow);

    t.tmux.sendKeys(c.keys);
    if (!c.goesOn) {
      auto end = expectShellBack(t, "Press [ESC] or [Q]", 0);
      ASSERT_TRUE(end);
      EXPECT_EQ("Filename: A.NES (16400 Bytes in size)", end->row(3));
    } else {
      // The next file on a fresh screen, and no prompt after the last one.
      auto end = expectShellBack(t, "Used in", 0);
      ASSERT_TRUE(end);
      EXPECT_EQ(Runs{white(kTitle)}, end->runs(1));
      EXPECT_EQ("Filename: B.NES (40976 Bytes in size)", end->row(3));
      EXPECT_EQ(0, end->findRow("Press [ESC]"));
      if (c.keys.empty()) {
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - shownAt;
        EXPECT_GT(waited.count(), 0.8);  // the window lasts from 1 to 2 seconds
        EXPECT_LT(waited.count(), 4.0);
      }
    }
    EXPECT_EQ((std::vector<std::string>{"A.NES", "B.NES"}), programFiles(t.dir));
    EXPECT_EQ(first, t.dir.read("A.NES"));
    EXPECT_EQ(second, t.dir.read("B.NES"));
  }
}

// Other terminal sizes: the 80x25 screen stays in the top-left, nothing is
// drawn right of column 80, and the shell's prompt follows the program's
// last row. (A terminal shorter than the screen following the cursor while
// questions scroll it is shown in console_terminal_test.cpp.)
TEST(CommandsInTerminal, TheEditorInOtherTerminalSizes) {
  QUARVO_SKIP_WITHOUT_TMUX();
  const Bytes image = makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1});
  for (const auto& [cols, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    QuarvoTerminal t({.cols = cols, .rows = rows});
    t.dir.write("GAME.NES", image);
    // The shell's output fills the terminal first, to its last column: the
    // program's clearing must take all of it away.
    ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
    t.tmux.run("yes " + std::string(static_cast<std::size_t>(cols), '=') + " | head -n 60");
    t.startProgram("-e game");
    ASSERT_TRUE(waitFor(t, "]estore original values"));
    t.tmux.sendKeys({"Up"});
    auto screen = t.tmux.waitUntil([](const Screen& s) { return s.background(14, 1) == ansi::kBlue; });
    ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
    EXPECT_EQ(Runs{white(kTitle)}, screen->runs(1));
    EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", screen->row(3));
    EXPECT_EQ(Runs{white("512-Byte Trainer : No")}, screen->runs(7));
    EXPECT_EQ(Runs{highlight(bar("1   Nintendo MMC1         many games", 77))}, screen->runs(14));
    EXPECT_EQ("[S]ave and quit   [ESC]/[Q]uit without save   [R]estore original values", screen->row(18));
    for (int r = 19; r <= rows; ++r) EXPECT_EQ("", screen->row(r)) << "row " << r;
    for (int r = 1; r <= rows; ++r) {
      EXPECT_LE(screen->rows[static_cast<std::size_t>(r - 1)].size(), 80u) << "row " << r << "\n" << screen->dump();
    }
    EXPECT_EQ(15, screen->cursorRow);
    t.tmux.sendKeys({"Escape"});
    auto end = expectShellBack(t, "Program aborted.", 1);
    ASSERT_TRUE(end);
    EXPECT_EQ(1, end->findRow("Program aborted."));
    EXPECT_EQ(2, end->findRow(TmuxSession::kPrompt));
    for (int r = 3; r <= rows; ++r) EXPECT_EQ("", end->row(r)) << "row " << r;
    EXPECT_EQ(image, t.dir.read("GAME.NES"));
  }
}


// Ctrl-C at the prompt between files ends the program as a signal does, and
// takes the walk's listing file with it.
TEST(CommandsInTerminal, CtrlCBetweenFilesLeavesNoListingBehind) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.dir.write("A.NES", makeImage({.prgPages = 1, .chrPages = 0}));
  t.dir.write("B.NES", makeImage({.prgPages = 1, .chrPages = 0}));
  t.startProgram("-c:ew '*.nes'");
  ASSERT_TRUE(waitFor(t, "Press [ESC] or [Q]"));
  EXPECT_TRUE(t.dir.exists("~QUARVOF.$$$"));
  t.tmux.sendKeys({"C-c"});
  ASSERT_TRUE(expectShellBack(t, "Press [ESC] or [Q]", 128 + 2));
  EXPECT_EQ((std::vector<std::string>{"A.NES", "B.NES"}), programFiles(t.dir));
}


// The keypad is switched to its own keys: keypad Enter starts no entry and a
// keypad digit is no digit, so the page count stays as the file has it.
TEST(CommandsInTerminal, KeypadEnterAndDigitsAreNotTheMainKeys) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  const Bytes bareHeader = ImageBuilder().pages(2, 1).header();
  t.dir.write("B2.NES", bareHeader);
  t.startProgram("-e b2");
  ASSERT_TRUE(waitFor(t, "estore original values"));
  t.tmux.sendKeys({"KPEnter", "KP5", "5", "s"});
  ASSERT_TRUE(expectShellBack(t, "", 0));
  EXPECT_EQ(bareHeader, t.dir.read("B2.NES"));
}

}  // namespace
}  // namespace quarvo::testing

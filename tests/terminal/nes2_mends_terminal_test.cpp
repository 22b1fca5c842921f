// The NES 2.0 mends in a real terminal (tmux, 80x25): a dump cut short left
// whole whatever keys come, -i on two screens that never scroll, and the
// editor on a dumb terminal written out whole after each key.

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/byte_pieces.h"
#include "support/quarvo_run.h"
#include "terminal/quarvo_terminal.h"

namespace quarvo::testing {
namespace {

using Runs = std::vector<TmuxSession::Run>;
using Screen = TmuxSession::Screen;

const char* const kTitle = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

TmuxSession::Run white(const std::string& text) { return {text, ansi::kBrightWhite, ansi::kBlack}; }
TmuxSession::Run red(const std::string& text) { return {text, ansi::kLightRed, ansi::kBlack}; }

std::optional<Screen> waitFor(QuarvoTerminal& t, const std::string& text, double seconds = 10) {
  auto screen = t.tmux.waitForText(text, seconds);
  if (!screen) ADD_FAILURE() << "no \"" << text << "\" on the screen\n" << t.tmux.lastScreen().dump();
  return screen;
}

std::vector<std::string> programFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.names();
  std::erase_if(names, [](const std::string& n) { return n.starts_with("modes.") || n == "status"; });
  return names;
}

// A NES 2.0 dump of 300 PRG and 4 CHR pages, one byte short: the old
// reading (44 pages and a 4 MiB "footer") offered to clear bytes 7-15 and
// cut the file to 753,680 bytes. Now the check shows it as it is, says what
// is missing, and offers nothing; the keys that went to those questions
// change nothing, with or without backups.
TEST(Nes2MendsInTerminal, ADumpCutShortIsLeftWhole) {
  QUARVO_SKIP_WITHOUT_TMUX();
  Bytes image = makeNes2Image({.prg = 300, .chr = 4, .mapper = 1});
  image.pop_back();
  for (const char* command : {"-c", "-cb"}) {
    SCOPED_TRACE(command);
    QuarvoTerminal t;
    t.dir.write("S.NES", image);
    ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
    t.tmux.run(std::string("stty -g > modes.before; printf 'yyn' | \"$QB\" ") + command + " s.nes");
    auto edited = t.waitForShellBelow("Program aborted.");
    ASSERT_TRUE(edited) << t.tmux.lastScreen().dump();  // "y" opened the editor, the rest left it unsaved
    const auto outcome = t.outcome();
    EXPECT_EQ(1, outcome.status);
    EXPECT_TRUE(outcome.modesRestored);
    EXPECT_TRUE(image == t.dir.read("S.NES"));
    EXPECT_EQ(std::vector<std::string>{"S.NES"}, programFiles(t.dir)) << "no backup, no working file";
  }
  QuarvoTerminal t;
  t.dir.write("S.NES", image);
  t.startProgram("-c:e s.nes");
  auto screen = t.waitForShellBelow("shorter than specified in the header.");
  ASSERT_TRUE(screen) << t.tmux.lastScreen().dump();
  EXPECT_EQ(Runs{white(kTitle)}, screen->runs(1));
  EXPECT_EQ("Filename: S.NES (4947983 Bytes in size)", screen->row(3));
  EXPECT_EQ("16kB ROM pages   : 300 (4800kB)", screen->row(5));
  EXPECT_EQ(Runs{red("This file is 1 bytes shorter than specified in the header.")}, screen->runs(19));
  EXPECT_EQ(0, screen->findRow("(y/n)")) << "nothing is asked";
  EXPECT_TRUE(image == t.dir.read("S.NES"));
}

std::string hex(const unsigned char* bytes, std::size_t n) {
  std::string out;
  char digits[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    out += digits;
  }
  return out;
}

// An NstDatabase entry for the PRG and CHR data of `image` (from offset 16).
std::string databaseFor(const Bytes& image, const std::string& attributes, const std::string& board) {
  const Bytes data = slice(image, 16, image.size() - 16);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(::crc32(0, data.data(), static_cast<uInt>(data.size()))));
  unsigned char digest[SHA_DIGEST_LENGTH];
  ::SHA1(data.data(), data.size(), digest);
  return "<?xml version=\"1.0\"?>\n<database version=\"1.0\">\n<game><cartridge " + attributes + " crc=\"" + crc +
         "\" sha1=\"" + hex(digest, sizeof digest) + "\">" + board + "</cartridge></game>\n</database>\n";
}

// -i of a NES 2.0 image that NstDatabase sees otherwise in six fields: the
// header and the checksums, the pause, then a second screen with the
// database's lines; row 1 is the title on both.
TEST(Nes2MendsInTerminal, InfoFitsTheScreenOnTwoPages) {
  QUARVO_SKIP_WITHOUT_TMUX();
  const Bytes image = makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .byte10 = 0x07});
  QuarvoTerminal t({.environment = {{"QUARVO_DATABASE", "db.xml"}}});
  t.dir.write("GAME.NES", image);
  t.dir.writeText("db.xml", databaseFor(image, "system=\"NES-PAL\" dump=\"ok\"",
                                        "<board type=\"NES-TKROM\" mapper=\"300\"><prg size=\"32k\"/>"
                                        "<chr size=\"8k\"/><wram size=\"8k\" battery=\"1\"/><pad h=\"1\" v=\"0\"/>"
                                        "</board>"));
  t.startProgram("-i:w game");
  auto first = waitFor(t, "any other key to see the rest.");
  ASSERT_TRUE(first);
  EXPECT_EQ(Runs{white(kTitle)}, first->runs(1)) << "nothing scrolled";
  EXPECT_TRUE(first->row(21).starts_with("ROM SHA-1        : ")) << first->dump();
  EXPECT_EQ(23, first->findRow("to see the rest."));
  t.tmux.sendKeys({"Space"});
  auto second = t.waitForShellBelow("PRG-NVRAM: none -> 8kB");
  ASSERT_TRUE(second) << t.tmux.lastScreen().dump();
  const std::vector<std::string> rows = {
      kTitle, "", "Filename: GAME.NES (40976 Bytes in size)", "",
      "Database         : NES-PAL, NES-TKROM",
      "                   mapper 300, PRG 32k, CHR 8k, vertical, battery",
      "Mapper: 4 -> 300", "Mirroring: Horizontal -> Vertical", "Battery RAM: No -> Yes", "Timing: NTSC -> PAL",
      "PRG-RAM: 8kB -> none", "PRG-NVRAM: none -> 8kB",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], second->row(static_cast<int>(i) + 1)) << i + 1;
  EXPECT_EQ(0, t.outcome().status);
  EXPECT_TRUE(image == t.dir.read("GAME.NES"));
}

// With TERM=dumb the screen is a transcript: the editor writes its whole
// screen again after each key that changes it, the current item between
// ">" and "<", and S saves as ever.
TEST(Nes2MendsInTerminal, TheEditorOnADumbTerminal) {
  QUARVO_SKIP_WITHOUT_TMUX();
  QuarvoTerminal t;
  t.dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  ASSERT_TRUE(t.tmux.waitForPrompt()) << t.tmux.lastScreen().dump();
  t.tmux.run("stty -g > modes.before; TERM=dumb \"$QB\" -e game");
  ASSERT_TRUE(waitFor(t, ">512-Byte Trainer : No<"));
  t.tmux.sendKeys({"Down"});
  ASSERT_TRUE(waitFor(t, ">Battery RAM      : No<"));
  t.tmux.sendKeys({"Right"});
  auto changed = waitFor(t, ">Battery RAM      : Yes<");
  ASSERT_TRUE(changed);
  // The last screen written, whole: from the title to the help lines.
  const int marked = changed->findRow(">Battery RAM      : Yes<");
  EXPECT_EQ(kTitle, changed->row(marked - 7));
  EXPECT_EQ("Filename: GAME.NES (40976 Bytes in size)", changed->row(marked - 5));
  EXPECT_EQ("512-Byte Trainer : No", changed->row(marked - 1));
  EXPECT_EQ("Mirroring        : Horizontal", changed->row(marked + 1));
  EXPECT_EQ("[S]ave and quit   [ESC]/[Q]uit without save   [R]estore original values", changed->row(marked + 10));
  t.tmux.sendKeys({"s"});
  ASSERT_TRUE(t.waitForShellBelow("[R]estore original values")) << t.tmux.lastScreen().dump();
  const auto outcome = t.outcome();
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.modesRestored);
  EXPECT_EQ(0x12, t.dir.read("GAME.NES")[6]);
}

}  // namespace
}  // namespace quarvo::testing

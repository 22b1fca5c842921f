// Host names that code page 437 cannot show: their characters on the screen,
// on a terminal and in a transcript, while all other text stays CP437.

#include "console/host_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/fake_terminal.h"
#include "console/one_column.h"
#include "console/script_keyboard.h"
#include "console/terminal_display.h"
#include "console/transcript_display.h"
#include "console/virtual_clock.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Every test starts without notes, and leaves none behind.
class HostText : public ::testing::Test {
 protected:
  void SetUp() override { forgetHostNames(); }
  void TearDown() override { forgetHostNames(); }

  // The text written on an empty screen: its first row in UTF-8 and in CP437.
  static ScreenModel written(const std::string& text) {
    ScreenModel model;
    writeText(model, text);
    return model;
  }
};

const std::string kSnowman = "\xE2\x98\x83";  // U+2603, which CP437 lacks

TEST_F(HostText, WithoutNotesEveryByteIsCP437) {
  const ScreenModel model = written("SNOW" + kSnowman + ".NES");
  EXPECT_EQ("SNOWΓÿâ.NES", model.rowUtf8(0));
  EXPECT_EQ(0u, model.cell(0, 4).hostChar);
}

TEST_F(HostText, ANotedNameShowsItsCharactersOneCellEach) {
  noteHostName("snow" + kSnowman + ".nes");
  const ScreenModel model = written("Filename: SNOW" + kSnowman + ".NES (24592 Bytes in size)");
  EXPECT_EQ("Filename: SNOW☃.NES (24592 Bytes in size)", model.rowUtf8(0));
  EXPECT_EQ("Filename: SNOW?.NES (24592 Bytes in size)", model.rowText(0));  // CP437 has no snowman
  EXPECT_EQ(U'☃', model.cell(0, 14).hostChar);
  EXPECT_EQ('?', model.cell(0, 14).ch);
  EXPECT_EQ('.', model.cell(0, 15).ch);
  EXPECT_EQ(0, model.cursorRow());
  EXPECT_EQ(41, model.cursorCol());
}

TEST_F(HostText, CharactersThatCP437HasTakeTheirCP437Cells) {
  noteHostName("\xC3\xA9t\xC3\xA9" + kSnowman + ".nes");  // "été☃.nes"
  const ScreenModel model = written("\xC3\xA9T\xC3\xA9" + kSnowman + ".NES");
  EXPECT_EQ("éTé☃.NES", model.rowUtf8(0));
  EXPECT_EQ(0x82, model.cell(0, 0).ch);  // é in CP437
  EXPECT_EQ(0u, model.cell(0, 0).hostChar);
  EXPECT_EQ(0x82, model.cell(0, 2).ch);
  EXPECT_EQ(U'☃', model.cell(0, 3).hostChar);
}

TEST_F(HostText, BytesThatAreNoUtf8ShowAsQuestionMarks) {
  noteHostName("caf\xE9.nes");                       // Latin-1
  noteHostName("snow" + kSnowman + "\xFF\xFE.nes");  // a character, then two bytes of none
  EXPECT_EQ("CAF?.NES", written("CAF\xE9.NES").rowUtf8(0));
  EXPECT_EQ("SNOW☃??.NES", written("SNOW" + kSnowman + "\xFF\xFE.NES").rowUtf8(0));
}

TEST_F(HostText, WideCombiningAndControlCharactersShowAsQuestionMarksAndKeepTheColumns) {
  const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本, two columns each on a terminal
  const std::string combined = "e\xCC\x81";           // e and a combining acute accent
  const std::string zeroWidth = "a\xE2\x80\x8B" "b";  // a zero-width space between
  const std::string c1Control = "x\xC2\x85y";         // NEL, a control character
  for (const std::string& name : {cjk, combined, zeroWidth, c1Control}) noteHostName(name + ".nes");
  EXPECT_EQ("??.NES|", written(cjk + ".NES|").rowUtf8(0));
  EXPECT_EQ("E?.NES|", written("E\xCC\x81.NES|").rowUtf8(0));
  EXPECT_EQ("A?B.NES|", written("A\xE2\x80\x8B" "B.NES|").rowUtf8(0));
  EXPECT_EQ("X?Y.NES|", written("X\xC2\x85Y.NES|").rowUtf8(0));
}

TEST_F(HostText, OnlyTheRunsThatNotedNamesHoldChange) {
  noteHostName("snow" + kSnowman + ".nes");
  // D0 B0 reads as UTF-8 "а" (Cyrillic), but no host name holds it: it is
  // the CP437 name "╨░" (or a header's reserved bytes), and stays so.
  EXPECT_EQ("╨░.NES", written("\xD0\xB0.NES").rowUtf8(0));
  // A run is taken whole: the snowman inside a longer run is CP437 too.
  EXPECT_EQ("Γÿâ╨░", written(kSnowman + "\xD0\xB0").rowUtf8(0));
  EXPECT_EQ("é", written("\x82").rowUtf8(0));
}

TEST_F(HostText, TheCharacterWrapsAndScrollsLikeAnyOther) {
  noteHostName(kSnowman + kSnowman);
  ScreenModel model;
  model.moveCursor(24, 78);
  writeText(model, "x" + kSnowman + kSnowman);
  EXPECT_EQ(std::string(78, ' ') + "x☃", model.rowUtf8(23));
  EXPECT_EQ("☃", model.rowUtf8(24));
}

TEST_F(HostText, OneColumnCharacters) {
  for (char32_t cp : {U'A', U'~', U' ', U'\u00E9', U'\u0416', U'\u2603', U'\u263A', U'\u20AC', U'\U0001D400'}) {
    EXPECT_TRUE(takesOneColumn(cp)) << std::hex << static_cast<unsigned>(cp);
  }
  for (char32_t cp : {U'\t', U'\x7F', U'\u0085', U'\u00AD', U'\u0301', U'\u200B', U'\u1160', U'\u3042',
                      U'\uFF21', U'\uE000', U'\U0001F600', U'\U00020000', U'\U000E0001', U'\U0010FFFF'}) {
    EXPECT_FALSE(takesOneColumn(cp)) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST_F(HostText, ATerminalGetsTheCharacterInUtf8) {
  noteHostName("snow" + kSnowman + ".nes");
  FakeTerminal terminal({25, 80});
  VirtualClock clock;
  ScriptKeyboard keys{clock};
  TerminalDisplay display{terminal};
  Console console{display, keys, clock};
  console.print("SNOW" + kSnowman + ".NES");
  display.present(console.screen());
  EXPECT_EQ("SNOW☃.NES", terminal.rowText(0));
  EXPECT_EQ(U'☃', terminal.cell(0, 4).glyph);
  EXPECT_EQ(U'.', terminal.cell(0, 5).glyph);
}

TEST_F(HostText, ATranscriptGetsTheCharacterInUtf8) {
  noteHostName("snow" + kSnowman + ".nes");
  std::string out;
  VirtualClock clock;
  ScriptKeyboard keys{clock};
  TranscriptDisplay display{[&](std::string_view text) { out += text; }};
  Console console{display, keys, clock};
  console.printLine("SNOW" + kSnowman + ".NES \x82");
  console.finish();
  EXPECT_EQ("SNOW☃.NES é\n", out);
}

// The whole program on a directory of host names.
class HostNamesShown : public HostText {
 protected:
  // The screen after checking the one image that `pattern` finds, quietly.
  std::string checked(const std::string& hostName, const std::string& pattern) {
    TempDir dir;
    dir.write(hostName, makeImage({}));
    QuarvoRun run(dir.path());
    run.run({"-c:eq", pattern});
    EXPECT_EQ(makeImage({}), dir.read(hostName));
    return run.screenText();
  }
};

TEST_F(HostNamesShown, ANameWithACharacterThatCP437LacksShowsIt) {
  EXPECT_NE(std::string::npos,
            checked("snow" + kSnowman + ".nes", "snow*.nes").find("\nFilename: SNOW☃.NES (24592 Bytes in size)\n"));
}

TEST_F(HostNamesShown, ANameThatIsNoUtf8OpensAndShowsQuestionMarksForItsBytes) {
  EXPECT_NE(std::string::npos, checked("caf\xE9.nes", "caf*.nes").find("\nFilename: CAF?.NES (24592 Bytes in size)\n"));
}

TEST_F(HostNamesShown, WideCharactersKeepTheRowInPlace) {
  EXPECT_NE(std::string::npos,
            checked("\xE6\x97\xA5\xE6\x9C\xAC.nes", "*.nes").find("\nFilename: ??.NES (24592 Bytes in size)\n"));
}

TEST_F(HostNamesShown, CP437NamesShowAsBefore) {
  // "été.nes", and "╨░.nes", whose CP437 bytes D0 B0 would read as UTF-8 "а".
  EXPECT_NE(std::string::npos,
            checked("\xC3\xA9t\xC3\xA9.nes", "*.nes").find("\nFilename: éTé.NES (24592 Bytes in size)\n"));
  EXPECT_NE(std::string::npos, checked("╨░.nes", "*.nes").find("\nFilename: ╨░.NES (24592 Bytes in size)\n"));
}

TEST_F(HostNamesShown, NamesMadeFromAHostNameShowItsCharactersAndAreCreatedWithThem) {
  TempDir dir;
  dir.write("snow" + kSnowman + ".nes", makeImage({}));
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-s", "snow*.nes"}));
  const std::string screen = run.screenText();
  EXPECT_NE(std::string::npos, screen.find("\nSNOW☃.NES succesfully split!\n")) << screen;
  EXPECT_TRUE(dir.exists("SNOW" + kSnowman + ".PRG"));
  EXPECT_TRUE(dir.exists("SNOW" + kSnowman + ".HDR"));
}

}  // namespace
}  // namespace quarvo::testing

// The two kinds of text: host text (messages and names, as the host's bytes)
// shows its characters on the screen, on a terminal and in a transcript;
// CP437 text (a header's bytes) shows each byte as its PC glyph.

#include "console/host_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

class HostText : public ::testing::Test {
 protected:
  // Host text written on an empty screen.
  static ScreenModel written(const std::string& text) {
    ScreenModel model;
    writeHostText(model, text);
    return model;
  }
  // CP437 text written on an empty screen.
  static ScreenModel writtenCp437(const std::string& bytes) {
    ScreenModel model;
    writeCp437Text(model, Cp437Text{bytes});
    return model;
  }
};

const std::string kSnowman = "\xE2\x98\x83";  // U+2603, which CP437 lacks

TEST_F(HostText, CP437TextShowsEveryByteAsItsCode) {
  const ScreenModel model = writtenCp437("SNOW" + kSnowman + ".NES");
  EXPECT_EQ("SNOWΓÿâ.NES", model.rowUtf8(0));
  EXPECT_EQ(0u, model.cell(0, 4).hostChar);
}

TEST_F(HostText, HostTextShowsItsCharactersOneCellEach) {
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
  const ScreenModel model = written("\xC3\xA9T\xC3\xA9" + kSnowman + ".NES");  // "éTé☃.NES"
  EXPECT_EQ("éTé☃.NES", model.rowUtf8(0));
  EXPECT_EQ(0x82, model.cell(0, 0).ch);  // é in CP437
  EXPECT_EQ(0u, model.cell(0, 0).hostChar);
  EXPECT_EQ(0x82, model.cell(0, 2).ch);
  EXPECT_EQ(U'☃', model.cell(0, 3).hostChar);
}

TEST_F(HostText, BytesThatAreNoUtf8ShowAsQuestionMarks) {
  // Latin-1; a character, then two bytes of none.
  EXPECT_EQ("CAF?.NES", written("CAF\xE9.NES").rowUtf8(0));
  EXPECT_EQ("SNOW☃??.NES", written("SNOW" + kSnowman + "\xFF\xFE.NES").rowUtf8(0));
}

TEST_F(HostText, WideCombiningAndControlCharactersShowAsQuestionMarksAndKeepTheColumns) {
  const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本, two columns each on a terminal
  const std::string combined = "e\xCC\x81";           // e and a combining acute accent
  const std::string zeroWidth = "a\xE2\x80\x8B" "b";  // a zero-width space between
  const std::string c1Control = "x\xC2\x85y";         // NEL, a control character
  EXPECT_EQ("??.NES|", written(cjk + ".NES|").rowUtf8(0));
  EXPECT_EQ("E?.NES|", written("E\xCC\x81.NES|").rowUtf8(0));
  EXPECT_EQ("A?B.NES|", written("A\xE2\x80\x8B" "B.NES|").rowUtf8(0));
  EXPECT_EQ("X?Y.NES|", written("X\xC2\x85Y.NES|").rowUtf8(0));
}

TEST_F(HostText, TheKindOfTextAloneSaysHowItsBytesShow) {
  // D0 B0 is UTF-8 "а" (Cyrillic) as host text, and the CP437 codes "╨░"
  // as a header's bytes, whatever other text the screen has shown.
  EXPECT_EQ("а.NES", written("\xD0\xB0.NES").rowUtf8(0));
  EXPECT_EQ(U'а', written("\xD0\xB0.NES").cell(0, 0).hostChar);
  EXPECT_EQ("╨░.NES", writtenCp437("\xD0\xB0.NES").rowUtf8(0));
  EXPECT_EQ("Γÿâ╨░", writtenCp437(kSnowman + "\xD0\xB0").rowUtf8(0));
  EXPECT_EQ("é", writtenCp437("\x82").rowUtf8(0));
  EXPECT_EQ("?", written("\x82").rowUtf8(0));
  // Θ is CP437 code E9; the Latin-1 é, byte E9 alone, is no UTF-8.
  EXPECT_EQ("Θ.NES CAF?.NES", written("\xCE\x98.NES CAF\xE9.NES").rowUtf8(0));
  EXPECT_EQ(0xE9, written("\xCE\x98").cell(0, 0).ch);
}

TEST_F(HostText, TheCharacterWrapsAndScrollsLikeAnyOther) {
  ScreenModel model;
  model.moveCursor(24, 78);
  writeHostText(model, "x" + kSnowman + kSnowman);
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
  std::string out;
  VirtualClock clock;
  ScriptKeyboard keys{clock};
  TranscriptDisplay display{[&](std::string_view text) { out += text; }};
  Console console{display, keys, clock};
  console.print("SNOW" + kSnowman + ".NES ");
  console.printLine(Cp437Text{"\x82"});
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

TEST_F(HostNamesShown, AQuestionMarkInAPatternStandsForOneCharacterOfAName) {
  EXPECT_NE(std::string::npos,
            checked("caf\xC3\xA9.nes", "caf?.nes").find("\nFilename: CAFé.NES (24592 Bytes in size)\n"));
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

// A name's look is its own: the Latin-1 "caf\xE9" (byte E9, no UTF-8) beside
// the UTF-8 "Θ" (CP437 code E9), in one folder or alone, one run after
// another in one process, whichever comes first. (The check's file line
// shows them; the listing writes names as their bytes, for scripts.)
TEST_F(HostNamesShown, ANameShowsTheSameWhateverNamesAreBesideItOrCameBefore) {
  const std::string latin1 = "caf\xE9.nes";
  const std::string theta = "\xCE\x98.nes";
  const struct {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> shown;
  } cases[] = {
      {"both", {latin1, theta}, {"CAF?.NES", "Θ.NES"}},
      {"the UTF-8 one alone", {theta}, {"Θ.NES"}},
      {"the Latin-1 one alone", {latin1}, {"CAF?.NES"}},
      {"both again", {theta, latin1}, {"CAF?.NES", "Θ.NES"}},
      {"the UTF-8 one alone again", {theta}, {"Θ.NES"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string& name : c.names) dir.write(name, makeImage({}));
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run({"-c:eq", "*.nes"}));
    std::vector<std::string> names;
    std::istringstream lines(run.transcript());
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("Filename: ")) continue;
      EXPECT_TRUE(line.ends_with(" (24592 Bytes in size)")) << line;
      names.push_back(line.substr(10, line.find(" (") - 10));
    }
    EXPECT_EQ(c.shown, names);
  }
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

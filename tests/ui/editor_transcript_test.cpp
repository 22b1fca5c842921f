// The editor on a display that cannot change what it has shown (a dumb
// terminal, a shell buffer): after each key that changes the screen the
// whole editor screen is written again, the current item between ">" and "<".

#include <gtest/gtest.h>

#include <sstream>

#include "console/transcript_display.h"
#include "support/program_rig.h"
#include "support/quarvo_run.h"
#include "ui/editor_test_support.h"

namespace quarvo::testing {
namespace {

struct TranscriptRun {
  std::string text;
  int status;
};

TranscriptRun editOnATranscript(const TempDir& dir, std::string_view keys) {
  std::string out;
  TranscriptDisplay display([&out](std::string_view text) { out += text; });
  ProgramRig rig(display, ProgramRig::Files::inDirectory(dir.path()));
  pressKeys(rig.keys, keys);
  const int status = rig.runProgram({"-e", "game"});
  return {out, status};
}

// The lines of the transcript that hold `text`.
std::vector<std::string> linesWith(const std::string& transcript, const std::string& text) {
  std::vector<std::string> found;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(EditorOnATranscript, EachKeyWritesTheWholeScreenAgainWithTheItemMarked) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  const TranscriptRun run = editOnATranscript(dir, "Down Right x Down S");
  EXPECT_EQ(0, run.status);
  // The first screen, then one after Down, one after Right, none after the
  // key that changed nothing, one after the last Down.
  EXPECT_EQ(4u, linesWith(run.text, "Filename: GAME.NES (40976 Bytes in size)").size()) << run.text;
  EXPECT_EQ(4u, linesWith(run.text, "[S]ave and quit").size()) << "the help lines too\n" << run.text;
  EXPECT_EQ((std::vector<std::string>{">512-Byte Trainer : No<", "512-Byte Trainer : No", "512-Byte Trainer : No",
                                      "512-Byte Trainer : No"}),
            linesWith(run.text, "512-Byte Trainer"));
  EXPECT_EQ((std::vector<std::string>{"Battery RAM      : No", ">Battery RAM      : No<", ">Battery RAM      : Yes<",
                                      "Battery RAM      : Yes"}),
            linesWith(run.text, "Battery RAM"));
  EXPECT_EQ((std::vector<std::string>{"Mirroring        : Horizontal", "Mirroring        : Horizontal",
                                      "Mirroring        : Horizontal", ">Mirroring        : Horizontal<"}),
            linesWith(run.text, "Mirroring"));
  EXPECT_EQ(0x12, dir.read("GAME.NES")[6]) << "saved: the battery bit and the mapper's low nibble";
}

// On a NES 2.0 header the marks stand round the one field of a shared row
// that is the current item.
TEST(EditorOnATranscript, ANes2FieldOfASharedRowIsMarkedAlone) {
  TempDir dir;
  dir.write("GAME.NES", makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .submapper = 1, .byte12 = 1}));
  const TranscriptRun run = editOnATranscript(dir, "Up Up Up Up Up Up Up Up Up Right Esc");
  const std::vector<std::string> rows = linesWith(run.text, "Submapper : 1");
  ASSERT_FALSE(rows.empty()) << run.text;
  EXPECT_EQ("Submapper : 1       >Timing : multi-region<  Misc ROMs : 0     Expansion : 0", rows.back()) << run.text;
  EXPECT_EQ(1, dir.read("GAME.NES")[12]) << "Esc leaves without saving";
}

// A number typed shows once the entry ends: the blanked field while the
// digits are typed, then the value.
TEST(EditorOnATranscript, ANumberTypedShowsWhenItsEntryEnds) {
  TempDir dir;
  dir.write("GAME.NES", makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1}));
  const TranscriptRun run = editOnATranscript(dir, "Up Enter 4 Enter Esc");
  const std::vector<std::string> mapperLines = linesWith(run.text, "Nintendo MMC");
  ASSERT_FALSE(mapperLines.empty()) << run.text;
  EXPECT_EQ(">4   Nintendo MMC3         many newer games, some hacked games<", mapperLines.back()) << run.text;
  EXPECT_EQ(1, dir.read("GAME.NES")[6] >> 4) << "Esc leaves without saving";
}

}  // namespace
}  // namespace quarvo::testing

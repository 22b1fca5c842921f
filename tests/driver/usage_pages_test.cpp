// The runs that end in the usage pages: the texts, the light-grey hint and
// the key wait between the pages, and exit status 2.

#include <gtest/gtest.h>

#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

constexpr char kTitleLine[] = "Quarvo v3.b   iNES ROM-imagetool for Linux terminals";

// Sixteen lines with the empty last one. Below the title and its empty line they fill rows 2 to 17
// counted from 0, which puts the hint on row 18; the colour test relies on that.
constexpr char kPage1[] =
    "Please read the documentation (Quarvo.txt) before using this program,\n"
    "it contains important stuff.\n"
    "\n"
    "Usage: Quarvo [command[subcommand(s)]] [[drive:][path]filename]\n"
    "   or: Quarvo [[drive:][path]filename] [command[subcommand(s)]]\n"
    "\n"
    "Wildcards (* and ?) are supported in the filename and even in the last\n"
    "directory of the path! If no file-extension is given, .NES is assumed.\n"
    "\n"
    "commands:\n"
    "-c   Check and repair header and filesize. (default)\n"
    "-d   Check for and truncate duplicate (V)ROM pages.\n"
    "-e   Edit the header.\n"
    "-j   Join .NES file.\n"
    "-s   Split .NES file.\n"
    "\n";

// Seventeen lines, rows 2 to 18 counted from 0 on the second screen.
constexpr char kPage2[] =
    "Subcommands:\n"
    "-c:e   Identical to -c, but you won't be asked if you want to edit the header.\n"
    "-d:a   Identical to -d, but files are truncated without asking.\n"
    "-j:h   Apply .HDR file to .NES file.\n"
    "   t   Apply .TRN file to .NES file.\n"
    "-s:h   Split .HDR file from .NES file.\n"
    "   t   Split .TRN file from .NES file.\n"
    "   p   Split .PRG file from .NES file.\n"
    "   c   Split .CHR file from .NES file.\n"
    "   f   Split .FTR file from .NES file.\n"
    "\n"
    "General Subcommands:\n"
    "   b   No back-ups will be made.\n"
    "   q   Automatically answer \"no\" to all questions.\n"
    "   w   Wait for keypress before proceeding with next file when using wildcards.\n"
    "\n"
    "Subcommands can be combined, so something like -shfw is valid.\n";

// Both pages start with the title and one empty line, because page 2 goes to a fresh screen.
std::string titled(const std::string& page) { return std::string(kTitleLine) + "\n\n" + page; }

// Every run that shows the usage pages shows them alone: the title, page 1,
// the hint, then a fresh screen with the title and page 2.
std::string usageTranscript() { return titled(kPage1) + "Press any key for more.\n" + titled(kPage2); }

struct UsageCase {
  std::vector<std::string> arguments;
  bool makeGoodImage;  // an unknown command letter shows the pages only for a good image
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << "arguments:";
  // The brackets keep empty and blank arguments visible in a failure message.
  for (const auto& a : c.arguments) *os << " [" << a << "]";
}

class UsagePages : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsagePages, ShowBothPagesAndExitWithTwo) {
  TempDir dir;
  // The file makes ROMS an existing directory, so the cases that name it give a path without a
  // file name.
  dir.writeText("ROMS/KEEP", "x");
  if (GetParam().makeGoodImage) dir.write("GAME.NES", makeImage({}));
  QuarvoRun run(dir.path());
  // One key for the one wait. It must be queued before the run, which reads it between the pages.
  run.keys().type(" ");
  EXPECT_EQ(2, run.run(GetParam().arguments));
  // The transcript keeps page 1 after the screen was cleared for page 2, so one comparison covers
  // both screens and shows that nothing else was printed.
  EXPECT_EQ(usageTranscript(), run.transcript());
  EXPECT_EQ(0u, run.keys().pending()) << "the key between the pages is read";
}

// The groups are: no argument or only blank ones, a command without a file, a directory without a
// file name, and an unknown command letter. Letter case, slash direction and argument order vary
// among them.
INSTANTIATE_TEST_SUITE_P(
    Runs, UsagePages,
    ::testing::Values(UsageCase{{}, false}, UsageCase{{""}, false}, UsageCase{{" ", "\t"}, false},
                      UsageCase{{" \t  "}, false}, UsageCase{{"-c"}, false}, UsageCase{{"-C:E"}, false},
                      UsageCase{{"-c", "ROMS\\"}, false}, UsageCase{{"roms/", "-d"}, false},
                      UsageCase{{"-s", "ROMS\\."}, false}, UsageCase{{"-x", "game"}, true},
                      UsageCase{{"game.nes", "-Z"}, true}));

TEST(UsagePages, WaitForAKeyBetweenThePagesWithTheHintInLightGrey) {
  TempDir dir;
  QuarvoRun run(dir.path());
  run.run({});
  ASSERT_EQ(1u, run.keyWaitScreens().size());
  // The screen as it stood when the program asked for the key. ScreenModel counts rows and columns
  // from 0, unlike the rows of QuarvoRun, which start at 1.
  const ScreenModel& waiting = run.keyWaitScreens()[0];
  EXPECT_EQ("Please read the documentation (Quarvo.txt) before using this program,", waiting.rowUtf8(2));
  EXPECT_EQ("Press any key for more.", waiting.rowUtf8(18));
  // The hint has 23 characters in columns 0 to 22, so the cursor rests on column 23.
  EXPECT_EQ(23, waiting.cursorCol()) << "the hint ends without a line break";
  for (int col = 0; col < 23; ++col) {
    EXPECT_EQ(makeAttr(kLightGrey, kBlack), waiting.cell(18, col).attr) << "column " << col + 1;
  }
  EXPECT_EQ(makeAttr(kBrightWhite, kBlack), waiting.cell(0, 0).attr) << "title";
  // Row 16 is the "-s" line, the last line of page 1 with text; the colour must not change before
  // the hint.
  EXPECT_EQ(makeAttr(kBrightWhite, kBlack), waiting.cell(16, 0).attr) << "page 1";
  // Page 2 is back in bright white; the end leaves light grey in effect.
  EXPECT_EQ(kBrightWhite, attrForeground(run.screen().cell(2, 0).attr));
  // The last line of page 2, so the bright white holds from its first line to its end.
  EXPECT_EQ(kBrightWhite, attrForeground(run.screen().cell(18, 0).attr));
  EXPECT_EQ(makeAttr(kLightGrey, kBlack), run.screen().attr());
}

}  // namespace
}  // namespace quarvo::testing

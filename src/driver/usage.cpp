/*
 * Prints the usage text on the console as two pages with a key press between them, each page a
 * constant table of lines. printUsage puts no title above the first page, but repeats it above the
 * second, because the screen is cleared in between.
 */
#include "driver/usage.h"

namespace quarvo {
namespace {

// The size is left to the compiler and the loops in printUsage run over the whole array, so lines
// can be added or removed without changing a count.
constexpr const char* kPage1[] = {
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
};

constexpr const char* kPage2[] = {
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
};

}  // namespace

void printTitle(Console& console) {
  console.printLine(kTitle);
  console.printLine();
}

void printUsage(Console& console) {
  for (const char* line : kPage1) console.printLine(line);
  console.setColor(kLightGrey);
  console.print("Press any key for more.");
  // Which key was pressed does not matter: the call holds the first page until clearScreen wipes
  // it.
  console.readKey();
  console.clearScreen();
  // The prompt was printed in light grey, so the colour is set back before the title and second
  // page.
  console.setColor(kBrightWhite);
  printTitle(console);
  for (const char* line : kPage2) console.printLine(line);
}

}  // namespace quarvo

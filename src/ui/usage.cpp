/*
 * Prints the title and two usage pages, joining fixed text with the usage lines of the switch
 * tables. A command or subcommand added to those tables with a usage text therefore appears here
 * without a change. Rows with an empty text are left out.
 */
#include "ui/usage.h"

#include "ui/switch_options.h"

namespace quarvo {
namespace {

constexpr const char* kPage1Opening[] = {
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
};

void printPage1(Console& console) {
  for (const char* line : kPage1Opening) console.printLine(line);
  for (const CommandEntry& entry : commandTable()) {
    if (!entry.usage.empty()) console.printLine(entry.usage);
  }
  console.printLine();
}

// Walks the whole table once per call and picks one group, so the table's own order holds within
// each group.
void printSubcommands(Console& console, bool general) {
  for (const SubcommandEntry& entry : subcommandTable()) {
    if (entry.general == general && !entry.usage.empty()) console.printLine(entry.usage);
  }
}

void printPage2(Console& console) {
  console.printLine("Subcommands:");
  printSubcommands(console, false);
  console.printLine();
  console.printLine("General Subcommands:");
  printSubcommands(console, true);
  console.printLine();
  console.printLine("Subcommands can be combined, so something like -shfw is valid.");
}

}  // namespace

void printTitle(Console& console) {
  console.printLine(kTitle);
  console.printLine();
}

void printUsage(Console& console) {
  printPage1(console);
  console.setColor(kLightGrey);
  console.print("Press any key for more.");
  // The key wait must come before clearScreen, which would otherwise wipe page 1 before it could
  // be read.
  console.readKey();
  console.clearScreen();
  console.setColor(kBrightWhite);
  printTitle(console);
  printPage2(console);
}

}  // namespace quarvo

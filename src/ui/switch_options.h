#pragma once
// The command switch as a value: the command and one flag per subcommand
// letter, read once at the start of the run from the table that the usage
// pages print too.

#include <span>
#include <string_view>

namespace quarvo {

enum class CommandKind { kCheck, kDuplicates, kEdit, kFix, kInfo, kJoin, kList, kSplit, kUndo, kView, kUnknown };

// Which part files a split writes, or a join applies.
struct PartSelection {
  bool header = false;   // H
  bool trainer = false;  // T
  bool prg = false;      // P
  bool chr = false;      // C
  bool footer = false;   // F
  bool any() const { return header || trainer || prg || chr || footer; }
};

struct SwitchOptions {
  bool hasSwitch = false;  // a switch with at least its command letter
  CommandKind command = CommandKind::kCheck;
  // The commands that look images up in the game database.
  bool usesDatabase() const {
    return command == CommandKind::kCheck || command == CommandKind::kInfo || command == CommandKind::kList ||
           command == CommandKind::kFix;
  }
  // The commands that print lines for scripts, one per image, and nothing
  // else: no title, no pause between files.
  bool printsLines() const {
    return command == CommandKind::kList || command == CommandKind::kFix || command == CommandKind::kUndo;
  }
  bool skipEditQuestion = false;  // E
  bool cutWithoutAsking = false;  // A
  bool noBackup = false;          // B
  bool answerNo = false;          // Q
  bool waitForKey = false;        // W
  bool dryRun = false;            // N: with -f, change nothing
  bool oldFormatOnly = false;     // 1: with -f, old-format headers only
  bool plainNes2 = false;         // M: with -f, NES 2.0 headers with bytes 14 and 15 zero
  bool writePng = false;          // P with V: the tile sheet instead of the viewer
  bool nulEndsLines = false;      // Z with L: each row ends with a NUL byte, not a line end
  bool jsonLines = false;         // J with L: each row a JSON object
  PartSelection parts;
};

// The command letters and the usage line of each ("" for the commands that
// the usage pages do not show).
struct CommandEntry {
  char letter;
  CommandKind command;
  std::string_view usage;
};

// The subcommand letters, each with its usage line ("" for the letters that
// the usage pages do not show); `general` ones apply to every command.
struct SubcommandEntry {
  char letter;
  bool general;
  std::string_view usage;
  bool SwitchOptions::*flag;       // or
  bool PartSelection::*partFlag;   // for the part letters
};

std::span<const CommandEntry> commandTable();
std::span<const SubcommandEntry> subcommandTable();

// Reads a switch without its "-" or "/", upper case: its first character is
// the command ("" is the default check, a letter not in the table unknown),
// and every subcommand letter from the second character on sets its flag,
// whatever the command and in any order; other characters (":", ".") do
// nothing.
SwitchOptions parseSwitch(std::string_view commandSwitch);

}  // namespace quarvo

/*
 * Holds the two tables of switch letters and turns a switch into a SwitchOptions value by walking
 * them. The first character is looked up among the commands; each later one is compared with every
 * subcommand row, and a matching row sets its bool through a member pointer. The usage pages print
 * these same rows, so their order here is also the order of the usage lines.
 */
#include "ui/switch_options.h"

namespace quarvo {
namespace {

constexpr CommandEntry kCommands[] = {
    {'C', CommandKind::kCheck, "-c   Check and repair header and filesize. (default)"},
    {'D', CommandKind::kDuplicates, "-d   Check for and truncate duplicate (V)ROM pages."},
    {'E', CommandKind::kEdit, "-e   Edit the header."},
    {'F', CommandKind::kFix, ""},
    {'I', CommandKind::kInfo, ""},
    {'J', CommandKind::kJoin, "-j   Join .NES file."},
    {'L', CommandKind::kList, ""},
    {'S', CommandKind::kSplit, "-s   Split .NES file."},
    {'U', CommandKind::kUndo, ""},
    {'V', CommandKind::kView, ""},
};

// A letter may have several rows, one for each usage line it needs: both H rows set the same part
// flag, while the two P rows set different flags. In each row one of the two pointers is null.
constexpr SubcommandEntry kSubcommands[] = {
    {'E', false, "-c:e   Identical to -c, but you won't be asked if you want to edit the header.",
     &SwitchOptions::skipEditQuestion, nullptr},
    {'A', false, "-d:a   Identical to -d, but files are truncated without asking.", &SwitchOptions::cutWithoutAsking,
     nullptr},
    {'H', false, "-j:h   Apply .HDR file to .NES file.", nullptr, &PartSelection::header},
    {'T', false, "   t   Apply .TRN file to .NES file.", nullptr, &PartSelection::trainer},
    {'H', false, "-s:h   Split .HDR file from .NES file.", nullptr, &PartSelection::header},
    {'T', false, "   t   Split .TRN file from .NES file.", nullptr, &PartSelection::trainer},
    {'P', false, "   p   Split .PRG file from .NES file.", nullptr, &PartSelection::prg},
    {'C', false, "   c   Split .CHR file from .NES file.", nullptr, &PartSelection::chr},
    {'F', false, "   f   Split .FTR file from .NES file.", nullptr, &PartSelection::footer},
    {'N', false, "", &SwitchOptions::dryRun, nullptr},
    {'1', false, "", &SwitchOptions::oldFormatOnly, nullptr},
    {'M', false, "", &SwitchOptions::plainNes2, nullptr},
    {'P', false, "", &SwitchOptions::writePng, nullptr},
    {'Z', false, "", &SwitchOptions::nulEndsLines, nullptr},
    {'J', false, "", &SwitchOptions::jsonLines, nullptr},
    {'B', true, "   b   No back-ups will be made.", &SwitchOptions::noBackup, nullptr},
    {'Q', true, "   q   Automatically answer \"no\" to all questions.", &SwitchOptions::answerNo, nullptr},
    {'W', true, "   w   Wait for keypress before proceeding with next file when using wildcards.",
     &SwitchOptions::waitForKey, nullptr},
};

CommandKind commandOf(char letter) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.letter == letter) return entry.command;
  }
  return CommandKind::kUnknown;
}

}  // namespace

std::span<const CommandEntry> commandTable() { return kCommands; }
std::span<const SubcommandEntry> subcommandTable() { return kSubcommands; }

SwitchOptions parseSwitch(std::string_view commandSwitch) {
  SwitchOptions options;
  // Returning here keeps commandSwitch[0] from being read on an empty view; hasSwitch stays false
  // and the command kCheck.
  if (commandSwitch.empty()) return options;
  options.hasSwitch = true;
  options.command = commandOf(commandSwitch[0]);
  for (char letter : commandSwitch.substr(1)) {
    // The search goes on after a match, so P sets both parts.prg and writePng, whatever the
    // command. "S:HW" gives kSplit, parts.header and waitForKey; the colon matches no row.
    for (const SubcommandEntry& entry : kSubcommands) {
      if (entry.letter != letter) continue;
      if (entry.flag) options.*entry.flag = true;
      if (entry.partFlag) options.parts.*entry.partFlag = true;
    }
  }
  return options;
}

}  // namespace quarvo

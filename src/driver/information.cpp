#include "driver/information.h"

namespace quarvo {
namespace {

constexpr char kHelp[] =
    "Usage: quarvo [command[subcommands]] [path]\n"
    "       quarvo [path] [command[subcommands]]\n"
    "Checks, repairs, splits and joins iNES and NES 2.0 ROM images (.NES files).\n"
    "\n"
    "Commands (\"-\" or \"/\" first, any case):\n"
    "  -c   check and repair the header and the file size (the default)\n"
    "  -d   find duplicated (V)ROM pages and offer to cut them\n"
    "  -e   edit the header\n"
    "  -i   show the header, the checksums and what the game database knows\n"
    "  -j   join part files (.HDR .TRN .PRG .CHR .FTR) into an image\n"
    "  -l   list images one line each, for scripts (exit status 1 if any is not ok,\n"
    "       2 if a game database cannot be read)\n"
    "  -s   split an image into part files\n"
    "  -v   view the tiles (CHR, or PRG for CHR-RAM games) on the whole screen\n"
    "\n"
    "Subcommands (after the command letter, in any order: -c:e, -ce):\n"
    "  e    with -c: do not ask whether to edit the header\n"
    "  a    with -d: cut duplicates without asking\n"
    "  h t  with -j: apply the .HDR or .TRN part to an existing image\n"
    "  h t p c f  with -s: write only these parts\n"
    "  p    with -v: write the tiles as a PNG beside the image (GAME.PNG) instead\n"
    "  z    with -l: end each row with a NUL byte instead of a line end\n"
    "  j    with -l: write each row as a JSON object (JSON Lines)\n"
    "  b    make no backup when an image is rebuilt\n"
    "  q    answer \"no\" to every question\n"
    "  w    between the files of a wildcard, wait for a key\n"
    "\n"
    "A name without an extension gets .NES; quote wildcards and names with blanks.\n"
    "\n"
    "Environment:\n"
    "  QUARVO_DATABASE  the game databases to read, paths separated by \":\"; set and\n"
    "                   empty: none (else every file in $XDG_DATA_HOME/quarvo/, then\n"
    "                   /usr/share/nestopia/NstDatabase.xml). Each may be an\n"
    "                   NstDatabase.xml, the NES 2.0 header database (nes20db) or a\n"
    "                   No-Intro DAT (Logiqx XML or clrmamepro text)\n"
    "  QUARVO_DRIVE_X   the directory that drive X: stands for (X a letter)\n"
    "\n"
    "quarvo --databases lists the game databases a run reads (exit status 2 if one\n"
    "cannot be read).\n"
    "quarvo with no arguments shows the usage pages; see quarvo(1).\n";

}  // namespace

std::optional<std::string> informationRequested(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  if (arguments[0] == "--help") return std::string(kHelp);
  if (arguments[0] == "--version") return std::string("quarvo ") + kVersion + "\n";
  return std::nullopt;
}

}  // namespace quarvo

/*
 * Answers a request for the help text or the version from the first argument alone, and hands back
 * the text to print instead of printing it. The help is one constant string, while the version
 * line is put together from kVersion on request. For other command lines the result is an empty
 * optional, which tells the caller to go on with its normal run.
 */
#include "driver/information.h"

namespace quarvo {
namespace {

// Adjacent literals are joined into one string, so each line carries its own "\n", and a quote
// within the text needs a backslash. The text is fixed: a change to a command or subcommand letter
// has to be made here by hand as well.
constexpr char kHelp[] =
    "Usage: quarvo [command[subcommands]] [path...]\n"
    "       quarvo [path...] [command[subcommands]]\n"
    "Checks, repairs, splits and joins iNES and NES 2.0 ROM images (.NES files).\n"
    "Every path, a name or a wildcard, is done in order; \"--\" ends the search\n"
    "for the command.\n"
    "\n"
    "Commands (\"-\" or \"/\" first, any case):\n"
    "  -c   check and repair the header and the file size (the default)\n"
    "  -d   find duplicated (V)ROM pages and offer to cut them\n"
    "  -e   edit the header\n"
    "  -f   fix every image from the game database, asking nothing; one line each\n"
    "       (ok, fixed, unknown, failed) and a log of each fix (quarvo-fix.log)\n"
    "  -i   show the header, the checksums and what the game database knows\n"
    "  -j   join part files (.HDR .TRN .PRG .CHR .FTR) into an image\n"
    "  -l   list images one line each, for scripts (exit status 1 if any is not ok,\n"
    "       2 if a game database cannot be read)\n"
    "  -s   split an image into part files\n"
    "  -u   undo the fixes a log names (-u quarvo-fix.log)\n"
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
    "  n    with -f: a dry run: the same lines, nothing changed\n"
    "  1    with -f: old-format headers only (an image that needs NES 2.0 fails)\n"
    "  m    with -f: NES 2.0 headers with bytes 14 and 15 zero\n"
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
    "  QUARVO_LOG       the log of -f and -u instead of ./quarvo-fix.log\n"
    "\n"
    "quarvo --databases lists the game databases a run reads (exit status 2 if one\n"
    "cannot be read).\n"
    "quarvo with no arguments shows the usage pages; see quarvo(1).\n";

}  // namespace

// The first argument is compared whole and with its case: {"--help", "a.nes"} gives the help,
// while {"a.nes", "--help"} and {"--HELP"} give nothing.
std::optional<std::string> informationRequested(const std::vector<std::string>& arguments) {
  // Reading arguments[0] of an empty vector is undefined, so this test has to come first.
  if (arguments.empty()) return std::nullopt;
  if (arguments[0] == "--help") return std::string(kHelp);
  // The std::string on the left makes + join text; two char arrays cannot be added.
  if (arguments[0] == "--version") return std::string("quarvo ") + kVersion + "\n";
  return std::nullopt;
}

}  // namespace quarvo

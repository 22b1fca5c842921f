// The default command as a user runs it: the header, the junk and mapper
// questions, the footer question and the edit question, on real files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "support/image_surgery.h"

namespace quarvo::testing::repair {
namespace {

constexpr int kReservedRow = 16;  // "Reserved space   : " under the header block
// Rows count from 1 here and in row(), foreground() and background(), but from 0 in
// screen().cell() and screen().rowText(), hence the `- 1` wherever a row goes to the latter two.
constexpr int kJunkRow = 17;

// Every question of the run with its echoed answer, in order.
std::vector<std::string> questions(const std::string& transcript) {
  std::vector<std::string> found;
  std::istringstream lines(transcript);
  for (std::string line; std::getline(lines, line);) {
    // The answer is echoed on the question's own line, so one string such as "Remove it? (y/n) n"
    // checks the wording, the answer and, by its place in the list, the order.
    if (line.find("(y/n)") != std::string::npos) found.push_back(line);
  }
  return found;
}

// A clean one-page image with bytes 7 to 15 replaced.
Bytes withReserved(Bytes image, const Bytes& bytes7to15) {
  // Expects exactly nine bytes: the copy starts at 7 and is not bounded, so a tenth byte would
  // land on offset 16, the first one after the header. The image is a copy, so the caller's stays
  // as it was.
  std::copy(bytes7to15.begin(), bytes7to15.end(), image.begin() + 7);
  return image;
}

// Byte 7 and bytes 8-15 as removeJunk leaves them.
Bytes junkCleared(Bytes image, std::uint8_t byte7) {
  // The high four bits of byte 7 belong to the mapper number, so the value left there depends on
  // the answer to the mapper question and the caller has to give it.
  image[7] = byte7;
  std::fill(image.begin() + 8, image.begin() + 16, 0);
  return image;
}

// What a run leaves to check once the program has ended. `keysLeft` at 0 proves that every typed
// key was used, so a question that was silently skipped shows up.
struct Ran {
  std::string transcript;
  std::size_t keysLeft;
};

Ran runWith(QuarvoRun& run, const std::vector<std::string>& arguments, const std::string& keys) {
  // The keys are queued before the run starts, because run() returns only when the program is
  // through with its questions.
  run.keys().type(keys);
  run.run(arguments);
  return {run.transcript(), run.keys().pending()};
}

// The QuarvoRun ends with this call, so only the transcript and the key count survive. Tests that
// look at rows, cells or colours make their own QuarvoRun and use runWith().
Ran runIn(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& keys) {
  QuarvoRun run(dir.path());
  return runWith(run, arguments, keys);
}

TEST(CheckAndRepair, CleanImageOnlyOffersTheEditor) {
  const Bytes exact = makeImage({.prgPages = 2, .chrPages = 1, .mapper = 4});
  // A trainer puts 512 bytes between the header and PRG. The file is 16 + 512 + 16384 = 16912
  // bytes, and a size check that left the trainer out would report a 512-byte footer.
  const Bytes withTrainer = makeImage({.prgPages = 1, .chrPages = 0, .trainer = true});
  const Bytes shortFile = slice(exact, 0, exact.size() - 100);
  const struct {
    const char* what;
    Bytes image;
    std::vector<std::string> arguments;
    std::vector<std::string> questions;
  } cases[] = {
      {"exact size", exact, {"game"}, {"Edit this header? (y/n) n"}},
      {"with a trainer", withTrainer, {"-c", "game"}, {"Edit this header? (y/n) n"}},
      {"shorter than its header says", shortFile, {"game"}, {"Edit this header? (y/n) n"}},
      {"subcommand e", exact, {"-c:e", "game"}, {}},
      {"subcommand e after the path", exact, {"game", "-ce"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("GAME.NES", c.image);
    // Subcommand e drops the edit question, so those cases queue no key. A queued "n" would stay
    // unread and fail the `keysLeft` check below.
    const Ran ran = runIn(dir, c.arguments, c.questions.empty() ? "" : "n");
    EXPECT_FALSE(contains(ran.transcript, "Reserved space"));
    EXPECT_FALSE(contains(ran.transcript, "longer than specified"));
    EXPECT_EQ(c.questions, questions(ran.transcript));
    EXPECT_EQ(0u, ran.keysLeft);
    EXPECT_EQ(c.image, dir.read("GAME.NES"));
    EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
  }
}

// Only bits 1-3 of byte 7 are shown, and they give at most 0x0E, a control code, so the first cell
// is a dot in every case: 'A' is 0x41, and 0x41 & 0x0E is 0. Bytes 8-15 are shown as they are,
// with a dot for anything below 0x20.
TEST(CheckAndRepair, ReservedBytesShowAsTheirCharacters) {
  const struct {
    const char* what;
    Bytes bytes7to15;
    Bytes shown;  // the nine cells under "Reserved space"
  } cases[] = {
      {"letters: byte 7 gives only its bits 1-3", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'},
       {'.', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}},
      {"bits 1-3 of byte 7 alone", {0x0E, 0, 0, 0, 0, 0, 0, 0, 0}, Bytes(9, '.')},
      {"0x7F and above as themselves", {0, 0x7F, 0x80, 0xFF, 0xE1, 0x20, 0, 0, 0},
       {'.', 0x7F, 0x80, 0xFF, 0xE1, ' ', '.', '.', '.'}},
      {"control codes never move the cursor", {0, 0x1E, 0x0A, 0x0D, 0x1F, 0x07, 0x08, 0x1B, 0x01},
       Bytes(9, '.')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes image = withReserved(makeImage({}), c.bytes7to15);
    dir.write("GAME.NES", image);
    QuarvoRun run(dir.path());
    const Ran ran = runWith(run, {"-c:e", "game"}, "n");
    EXPECT_EQ("Reserved space   :", run.row(kReservedRow));
    Bytes shown;
    // The cells are read straight from the screen, so a byte that moved the cursor instead of
    // filling its cell would shift the rest and break the comparison.
    for (int col = 1; col <= 9; ++col) shown.push_back(run.screen().cell(kJunkRow - 1, col - 1).ch);
    EXPECT_EQ(c.shown, shown);
    EXPECT_EQ(9u, run.screen().rowText(kJunkRow - 1).size());  // and nothing after them
    EXPECT_EQ(std::vector<std::string>{"Remove it? (y/n) n"}, questions(ran.transcript));
    EXPECT_EQ(image, dir.read("GAME.NES"));
  }
}

// The mapper number is the high half of byte 6 below the high half of byte 7: 0x30 and 0xAF give
// 0xA3. Its question comes only after junk was removed and only when byte 7 adds to the number. A
// yes clears those high bits and leaves 3; a no keeps them, so 0x41 in byte 7 becomes 0x40.
TEST(CheckAndRepair, JunkRemovalAndTheMapperQuestion) {
  const std::vector<std::string> removeOnly = {"Remove it? (y/n) y"};
  const struct {
    const char* what;
    int byte6;
    int byte7;
    std::string keys;
    std::vector<std::string> questions;
    int byte7After;
  } cases[] = {
      {"mapper 15 or less: no mapper question", 0xF0, 0x0F, "y", removeOnly, 0x00},
      {"mapper 0x41 kept", 0x10, 0x41, "yn", {"Remove it? (y/n) y", "Change it? (y/n) n"}, 0x40},
      {"mapper 0xA3 becomes 3", 0x30, 0xAF, "yy", {"Remove it? (y/n) y", "Change it? (y/n) y"}, 0x00},
      {"junk kept", 0x30, 0xAF, "n", {"Remove it? (y/n) n"}, 0xAF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The 'I' stands in byte 15, the last of the header, so clearing that stops early is noticed.
    // The zeros between it and 'C' show that junk need not be one unbroken stretch.
    Bytes image = withReserved(makeImage({}), {static_cast<std::uint8_t>(c.byte7), 'B', 'C', 0, 0, 0, 0, 0, 'I'});
    // The low half of byte 6 is 0 in every case. Bit 2 there would announce a trainer and change
    // the size the header asks for.
    image[6] = static_cast<std::uint8_t>(c.byte6);
    dir.write("GAME.NES", image);
    const Ran ran = runIn(dir, {"-c:e", "game"}, c.keys);
    EXPECT_EQ(c.questions, questions(ran.transcript));
    EXPECT_EQ(0u, ran.keysLeft);
    // The first key answers "Remove it?". When it is "n" the file must be untouched, and the
    // `byte7After` of that case is not used.
    const bool removed = c.keys[0] == 'y';
    EXPECT_EQ(removed, contains(ran.transcript, "\nThe junk has been removed!\n"));
    EXPECT_EQ(removed ? junkCleared(image, static_cast<std::uint8_t>(c.byte7After)) : image, dir.read("GAME.NES"));
    // Junk is removed without a backup, unlike a footer: GAME.NES is still the only file.
    EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
  }
}

TEST(CheckAndRepair, FooterIsTruncatedOnRequest) {
  const struct {
    const char* what;
    std::size_t footerSize;
    const char* command;
    bool oldBackup;  // a GAME.BAK from an earlier run
    char answer;
    // The whole directory after the run, in byte order, so a forgotten working file fails the case
    // as surely as a missing backup.
    std::vector<std::string> names;
  } cases[] = {
      {"one byte", 1, "-c:e", false, 'y', {"GAME.BAK", "GAME.NES"}},
      {"a hundred bytes", 100, "-c:e", false, 'y', {"GAME.BAK", "GAME.NES"}},
      {"an old backup is replaced", 100, "-c:e", true, 'y', {"GAME.BAK", "GAME.NES"}},
      {"no backup with b", 1, "-c:eb", false, 'y', {"GAME.NES"}},
      {"b leaves an old backup alone", 100, "-c:be", true, 'y', {"GAME.BAK", "GAME.NES"}},
      {"refused", 100, "-c:e", false, 'n', {"GAME.NES"}},
  };
  // Three PRG pages and no CHR make this differ from both the clean and the original image below,
  // so the contents of GAME.BAK tell which of them it is.
  const Bytes oldBackup = makeImage({.prgPages = 3, .chrPages = 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes clean = makeImage({.prgPages = 2, .chrPages = 1, .mapper = 1});
    const Bytes original = concat({clean, footer(c.footerSize)});
    dir.write("GAME.NES", original);
    if (c.oldBackup) dir.write("GAME.BAK", oldBackup);
    QuarvoRun run(dir.path());
    const Ran ran = runWith(run, {c.command, "game"}, std::string(1, c.answer));
    const std::string size = std::to_string(c.footerSize);
    // With no junk to report, the footer warning starts on row 16, where "Reserved space" would
    // otherwise stand. The wording is "bytes" for a footer of one byte too.
    EXPECT_EQ("This file is " + size + " bytes longer than specified in the header,", run.row(16));
    EXPECT_EQ("possibly this is a Footer you want to keep.", run.row(17));
    EXPECT_EQ(std::string("Truncate the file? (y/n) ") + c.answer, run.row(18));
    EXPECT_EQ(0u, ran.keysLeft);
    EXPECT_EQ(c.answer == 'y' ? clean : original, dir.read("GAME.NES"));
    EXPECT_EQ(c.names, dir.names());
    // Two names mean that a GAME.BAK exists after the run. Without b it must hold the image with
    // its footer, even over an older backup; with b it must still be the older one.
    if (c.answer == 'y' && c.names.size() == 2) {
      const bool replaced = std::string(c.command).find('b') == std::string::npos;
      EXPECT_EQ(replaced ? original : oldBackup, dir.read("GAME.BAK"));
    }
  }
}

TEST(CheckAndRepair, JunkRemovedThenFooterTruncatedInOneRun) {
  TempDir dir;
  // Mapper 0xA3 with 0x0F in the low half makes byte 7 0xAF, so this one image has junk, a mapper
  // above 15 and a footer, and brings up all four questions.
  dir.write("GAME.NES", makeImage({.mapper = 0xA3, .byte7Low = 0x0F,
                                   .reserved = {'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, .footer = footer(100)}));
  const Ran ran = runIn(dir, {"game"}, "yyyn");
  EXPECT_EQ((std::vector<std::string>{"Remove it? (y/n) y", "Change it? (y/n) y", "Truncate the file? (y/n) y",
                                      "Edit this header? (y/n) n"}),
            questions(ran.transcript));
  // The rebuilt image keeps the cleared bits and the changed mapper; the
  // backup is the file as it stood before the rebuild, repairs included.
  EXPECT_EQ(makeImage({.mapper = 3}), dir.read("GAME.NES"));
  EXPECT_EQ(makeImage({.mapper = 3, .footer = footer(100)}), dir.read("GAME.BAK"));
  EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
}

// Subcommand q answers without reading the keyboard. Because the junk stays, "Change it?" is never
// reached, which leaves three questions where the run above has four.
TEST(CheckAndRepair, SubcommandQAnswersEveryQuestionNo) {
  TempDir dir;
  const Bytes image = makeImage({.mapper = 0xA3, .byte7Low = 0x0F,
                                 .reserved = {'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, .footer = footer(100)});
  dir.write("GAME.NES", image);
  const Ran ran = runIn(dir, {"-c:q", "game"}, "yyyy");
  EXPECT_EQ((std::vector<std::string>{"Remove it? (y/n) n", "Truncate the file? (y/n) n",
                                      "Edit this header? (y/n) n"}),
            questions(ran.transcript));
  // All four typed "y" are still waiting: had one been taken as an answer, the count would be
  // lower and the file changed.
  EXPECT_EQ(4u, ran.keysLeft);
  EXPECT_EQ(image, dir.read("GAME.NES"));
  EXPECT_EQ(std::vector<std::string>{"GAME.NES"}, dir.names());
}

// Warnings light red, questions bright white with a yellow y and n.
TEST(CheckAndRepair, MessageColours) {
  TempDir dir;
  // The footer is joined on first and the header bytes are replaced after, which works because
  // withReserved() touches offsets 7 to 15 only. Both warnings then appear in one run.
  dir.write("GAME.NES", withReserved(concat({makeImage({}), footer(5)}), {0, 'J', 'U', 'N', 'K', 0, 0, 0, 0}));
  QuarvoRun run(dir.path());
  runWith(run, {"-c:e", "game"}, "nn");
  // These stop the test when a message is not on its row, since the colour checks below would then
  // be measuring other text.
  ASSERT_EQ("There is junk in the reserved space of the header!", run.row(19));
  ASSERT_EQ("Remove it? (y/n) n", run.row(20));
  ASSERT_EQ("This file is 5 bytes longer than specified in the header,", run.row(22));
  ASSERT_EQ("Truncate the file? (y/n) n", run.row(24));
  // Turns a row into one hex digit per cell: C is light red (12), E yellow (14) and F bright white
  // (15). The width is that of the row's text, so the string lengths below check the message
  // lengths too.
  const auto rowColours = [&](int row) {
    std::string colours;
    const int width = static_cast<int>(run.screen().rowText(row - 1).size());
    for (int col = 1; col <= width; ++col) colours += "0123456789ABCDEF"[run.foreground(row, col)];
    return colours;
  };
  EXPECT_EQ(std::string(18, 'C'), rowColours(kReservedRow));  // the trailing blank is trimmed
  EXPECT_EQ(std::string(9, 'C'), rowColours(kJunkRow));
  EXPECT_EQ(std::string(50, 'C'), rowColours(19));
  EXPECT_EQ(std::string(57, 'C'), rowColours(22));
  EXPECT_EQ(std::string(43, 'C'), rowColours(23));
  // "Remove it? (y/n) n": text, "? (", y, "/", n, ") ", the echoed answer.
  EXPECT_EQ(std::string(12, 'F') + "EFEFFF", rowColours(20));
  // "Truncate the file? (" is 20 characters, and the same six as in the other question follow.
  EXPECT_EQ(std::string(20, 'F') + "EFEFFF", rowColours(24));
  for (int row : {kReservedRow, kJunkRow, 19, 20, 22, 23, 24}) EXPECT_EQ(kBlack, run.background(row, 1));
}

// The image is named in another case than on the disk. The rebuilt file must take the disk's
// spelling, not the one typed, or a second file would appear beside the first.
TEST(CheckAndRepair, RebuiltImageKeepsItsNameOnDiskAndItsPermissions) {
  const struct {
    const char* diskName;
    const char* argument;
    std::uint32_t permissions;
  } cases[] = {
      {"game.nes", "game", 0640},
      {"Game.Nes", "GAME.NES", 0604},
      {"GAME.nes", "game.NES", 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.diskName) + " as " + c.argument);
    TempDir dir;
    const Bytes clean = makeImage({.prgPages = 1, .chrPages = 2});
    dir.write(c.diskName, concat({clean, footer(9)}));
    // chmod() sets the mode exactly, whatever the umask is, so the three modes differ from each
    // other as intended and a default mode on the new file cannot pass for all of them.
    ASSERT_EQ(0, ::chmod((dir / c.diskName).c_str(), c.permissions));
    const Ran ran = runIn(dir, {c.argument, "-c:e"}, "y");
    EXPECT_EQ(0u, ran.keysLeft);
    EXPECT_EQ(clean, dir.read(c.diskName));
    EXPECT_EQ(c.permissions, permissionsOf(dir, c.diskName));
    EXPECT_EQ(c.permissions, permissionsOf(dir, "GAME.BAK"));
    std::vector<std::string> names = {"GAME.BAK", c.diskName};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, dir.names());
  }
}

// The name is checked after the truncate question has been answered with yes and before anything
// is written. The run then aborts, so the second "y" finds no edit question, and the footer is
// still in place.
TEST(CheckAndRepair, ImageThatWouldBeLostToItsOwnRewriteIsLeftAlone) {
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"GAME.BAK", "GAME.BAK would be its own backup, so it was not rewritten."},
      {"~QUARVO.$$$", "~QUARVO.$$$ is a name the rewrite itself uses, so it was not rewritten."},
      {"~QUARVOB.$$$", "~QUARVOB.$$$ is a name the rewrite itself uses, so it was not rewritten."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes image = makeImage({.footer = footer(30)});
    dir.write(c.name, image);
    const Ran ran = runIn(dir, {c.name}, "yy");
    EXPECT_TRUE(contains(ran.transcript, "Truncate the file? (y/n) y\n" + std::string(c.line) +
                                             "\nProgram aborted.\n"))
        << ran.transcript;
    EXPECT_FALSE(contains(ran.transcript, "Edit this header"));
    EXPECT_EQ(image, dir.read(c.name));
    EXPECT_EQ(std::vector<std::string>{c.name}, dir.names());
  }
}

// The same name is refused when a backup is due. With b there is none to collide with, so the
// rewrite goes ahead.
TEST(CheckAndRepair, BakImageIsRewrittenWhenNoBackupIsMade) {
  TempDir dir;
  dir.write("GAME.BAK", makeImage({.footer = footer(30)}));
  runIn(dir, {"-c:eb", "game.bak"}, "y");
  EXPECT_EQ(makeImage({}), dir.read("GAME.BAK"));
  EXPECT_EQ(std::vector<std::string>{"GAME.BAK"}, dir.names());
}

// An earlier run that broke off can leave its working files behind. They must neither block the
// rewrite nor reach the result: GAME.BAK has to hold the original and not the leftover's content.
TEST(CheckAndRepair, LeftoverWorkingFilesAreReplaced) {
  const struct {
    const char* what;
    std::vector<std::string> leftovers;
    Bytes content;
  } cases[] = {
      {"a partial temporary file", {"~QUARVO.$$$"}, footer(700)},
      {"an empty temporary file", {"~QUARVO.$$$"}, {}},
      {"a backup's second name", {"~QUARVOB.$$$"}, footer(3)},
      {"both, in lower case", {"~quarvo.$$$", "~quarvob.$$$"}, footer(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes original = makeImage({.footer = footer(2)});
    dir.write("GAME.NES", original);
    for (const auto& name : c.leftovers) dir.write(name, c.content);
    runIn(dir, {"-c:e", "game"}, "y");
    EXPECT_EQ(makeImage({}), dir.read("GAME.NES"));
    EXPECT_EQ(original, dir.read("GAME.BAK"));
    EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
  }
}

}  // namespace
}  // namespace quarvo::testing::repair

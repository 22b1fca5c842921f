// The header editor run as `-e GAME`: keys in, the saved file out, compared
// byte for byte with the header the keys should have produced.

#include <gtest/gtest.h>

#include "support/failing_file_system.h"
#include "support/quarvo_run.h"
#include "ui/editor_test_support.h"

namespace quarvo::testing {
namespace {

constexpr std::size_t kBare = 0;   // a 16-byte header: the page counts can be edited
constexpr std::size_t kData = 64;  // a header with data behind it: they cannot

// The keys have to include the one that saves, as its last key; a case without it would leave the
// file at `before`.
struct SaveCase {
  const char* what;
  std::array<std::uint8_t, 4> before;  // header bytes 4-7 in the file
  std::size_t dataBytes;
  const char* keys;
  std::array<std::uint8_t, 4> after;   // header bytes 4-7 after the save
};

// Byte 6: mirroring 0x01, battery 0x02, trainer 0x04, four-screen 0x08, mapper
// low nibble 0xF0. Byte 7: VS 0x01, the junk bits 0x0E (kept as they are),
// mapper high nibble 0xF0.
const SaveCase kSaveCases[] = {
    // The mapper, reached with Up from the trainer.
    {"mapper 255, Right wraps to 0", {2, 1, 0xF0, 0xFE}, kData, "Up Right s", {2, 1, 0x00, 0x0E}},
    {"mapper 0, Left wraps to 255", {2, 1, 0x00, 0x0E}, kData, "Up Left s", {2, 1, 0xF0, 0xFE}},
    {"mapper 300 is out of range; the entry ends after 3 digits", {2, 1, 0x70, 0x0E}, kData,
     "Up Enter 3 0 0 Right s", {2, 1, 0x80, 0x0E}},
    {"mapper 255 typed takes no Enter", {2, 1, 0x70, 0x0E}, kData, "Up Enter 2 5 5 s", {2, 1, 0xF0, 0xFE}},
    {"mapper Enter at once sets 0", {2, 1, 0x71, 0x0E}, kData, "Up Enter Enter s", {2, 1, 0x01, 0x0E}},
    {"mapper 42 and Enter", {2, 1, 0x70, 0x0E}, kData, "Up Enter 4 2 Enter s", {2, 1, 0xA0, 0x2E}},
    {"mapper entry: other keys are ignored", {2, 1, 0x70, 0x0E}, kData, "Up Enter 1 x Up KeypadEnter 9 Enter s",
     {2, 1, 0x30, 0x1E}},
    {"mapper entry: Esc cancels it, the item stays", {2, 1, 0x70, 0x0E}, kData, "Up Enter 4 Esc Right s",
     {2, 1, 0x80, 0x0E}},
    {"mapper entry: Backspace cancels it, the item stays", {2, 1, 0x70, 0x0E}, kData,
     "Up Enter 4 Backspace Left s", {2, 1, 0x60, 0x0E}},
    {"mapper step keeps the flags of byte 6", {2, 1, 0x73, 0x0F}, kData, "Up Right s", {2, 1, 0x83, 0x0F}},

    // The flags, each with another value key; the data image starts on the trainer.
    {"trainer Enter", {2, 1, 0x00, 0x0E}, kData, "Enter s", {2, 1, 0x04, 0x0E}},
    {"battery Right", {2, 1, 0x00, 0x0E}, kData, "Down Right s", {2, 1, 0x02, 0x0E}},
    {"mirroring Left", {2, 1, 0x00, 0x0E}, kData, "Down Down Left s", {2, 1, 0x01, 0x0E}},
    {"four-screen by Tab", {2, 1, 0x00, 0x0E}, kData, "Tab Tab Tab Enter s", {2, 1, 0x08, 0x0E}},
    {"VS Unisystem by Space", {2, 1, 0x00, 0x0E}, kData, "Space Space Space Space Enter s", {2, 1, 0x00, 0x0F}},
    {"every flag set in the file cleared", {2, 1, 0x0F, 0x0F}, kData,
     "Enter Down Left Down Right Down Enter Down Enter s", {2, 1, 0x00, 0x0E}},
    {"a flag toggled twice", {2, 1, 0x00, 0x0E}, kData, "Enter Right s", {2, 1, 0x00, 0x0E}},
    {"other keys are ignored", {2, 1, 0x00, 0x0E}, kData, "x 1 Backspace Enter s", {2, 1, 0x04, 0x0E}},

    // A data image wraps over items 3-8 only.
    {"Down from the mapper comes back to the trainer", {2, 1, 0x00, 0x0E}, kData,
     "Down Down Down Down Down Down Right s", {2, 1, 0x04, 0x0E}},
    {"Up twice from the trainer is the hardware type", {2, 1, 0x00, 0x0E}, kData, "Up Up Enter s",
     {2, 1, 0x00, 0x0F}},

    // ROM pages: a bare header starts on them.
    {"ROM 33 Right stays", {33, 1, 0, 0x0E}, kBare, "Right s", {33, 1, 0, 0x0E}},
    {"ROM 32 Right doubles", {32, 1, 0, 0x0E}, kBare, "Right s", {64, 1, 0, 0x0E}},
    {"ROM 64 Right stays", {64, 1, 0, 0x0E}, kBare, "Right s", {64, 1, 0, 0x0E}},
    {"ROM 0 Right stays", {0, 1, 0, 0x0E}, kBare, "Right s", {0, 1, 0, 0x0E}},
    {"ROM 1 Left stays", {1, 1, 0, 0x0E}, kBare, "Left s", {1, 1, 0, 0x0E}},
    {"ROM 0 Left stays", {0, 1, 0, 0x0E}, kBare, "Left s", {0, 1, 0, 0x0E}},
    {"ROM 3 Left halves to even 2", {3, 1, 0, 0x0E}, kBare, "Left s", {2, 1, 0, 0x0E}},
    {"ROM 5 Left halves to even 2", {5, 1, 0, 0x0E}, kBare, "Left s", {2, 1, 0, 0x0E}},
    {"ROM 7 Left halves to even 4", {7, 1, 0, 0x0E}, kBare, "Left s", {4, 1, 0, 0x0E}},
    {"ROM 255 from the file, Left", {255, 1, 0, 0x0E}, kBare, "Left s", {128, 1, 0, 0x0E}},
    {"ROM Enter at once changes nothing", {5, 1, 0, 0x0E}, kBare, "Enter Enter s", {5, 1, 0, 0x0E}},
    {"ROM 0 typed is out of range", {5, 1, 0, 0x0E}, kBare, "Enter 0 Enter s", {5, 1, 0, 0x0E}},
    {"ROM 65 typed is out of range", {5, 1, 0, 0x0E}, kBare, "Enter 6 5 s", {5, 1, 0, 0x0E}},
    {"ROM 64 typed", {5, 1, 0, 0x0E}, kBare, "Enter 6 4 s", {64, 1, 0, 0x0E}},
    {"ROM entry ends after 2 digits", {5, 1, 0, 0x0E}, kBare, "Enter 1 2 Right s", {24, 1, 0, 0x0E}},
    {"ROM 9 and Enter", {5, 1, 0, 0x0E}, kBare, "Enter 9 Enter s", {9, 1, 0, 0x0E}},
    {"ROM entry: Esc cancels it, the item stays", {5, 1, 0, 0x0E}, kBare, "Enter 3 Esc Right s",
     {10, 1, 0, 0x0E}},
    {"ROM entry: Backspace cancels it", {5, 1, 0, 0x0E}, kBare, "Enter 3 Backspace Right s", {10, 1, 0, 0x0E}},
    {"ROM entry: keypad Enter is not Enter", {5, 1, 0, 0x0E}, kBare, "Enter 3 KeypadEnter 2 s",
     {32, 1, 0, 0x0E}},

    // VROM pages, one Down from the ROM pages.
    {"VROM 0 Right becomes 1", {1, 0, 0, 0x0E}, kBare, "Down Right s", {1, 1, 0, 0x0E}},
    {"VROM 64 Right doubles", {1, 64, 0, 0x0E}, kBare, "Down Right s", {1, 128, 0, 0x0E}},
    {"VROM 65 Right stays", {1, 65, 0, 0x0E}, kBare, "Down Right s", {1, 65, 0, 0x0E}},
    {"VROM 1 Left becomes 0", {1, 1, 0, 0x0E}, kBare, "Down Left s", {1, 0, 0, 0x0E}},
    {"VROM 0 Left stays", {1, 0, 0, 0x0E}, kBare, "Down Left s", {1, 0, 0, 0x0E}},
    {"VROM 3 Left halves to even 2", {1, 3, 0, 0x0E}, kBare, "Down Left s", {1, 2, 0, 0x0E}},
    {"VROM Enter at once sets 0", {1, 5, 0, 0x0E}, kBare, "Down Enter Enter s", {1, 0, 0, 0x0E}},
    {"VROM 128 typed takes no Enter", {1, 5, 0, 0x0E}, kBare, "Down Enter 1 2 8 s", {1, 128, 0, 0x0E}},
    {"VROM 129 typed is out of range", {1, 5, 0, 0x0E}, kBare, "Down Enter 1 2 9 s", {1, 5, 0, 0x0E}},
    {"VROM 7 and Enter", {1, 5, 0, 0x0E}, kBare, "Down Enter 7 Enter s", {1, 7, 0, 0x0E}},
    {"VROM entry: Esc cancels it, the item stays", {1, 5, 0, 0x0E}, kBare, "Down Enter 2 Esc Right s",
     {1, 10, 0, 0x0E}},

    // A bare header wraps over items 1-8.
    {"Up from the ROM pages is the mapper", {1, 1, 0x00, 0x0E}, kBare, "Up Right s", {1, 1, 0x10, 0x0E}},
    {"Down from the mapper comes back to the ROM pages", {2, 1, 0, 0x0E}, kBare,
     "Down Down Down Down Down Down Down Down Right s", {4, 1, 0, 0x0E}},

    // Restore, and the save key.
    {"R drops every change; S writes the file's values", {2, 1, 0x71, 0x0E}, kData,
     "Enter Down Right Up Up Right R s", {2, 1, 0x71, 0x0E}},
    {"R goes back to the trainer", {2, 1, 0x00, 0x0E}, kData, "Down Down R Right s", {2, 1, 0x04, 0x0E}},
    {"R on a bare header goes back to the ROM pages", {2, 1, 0, 0x0E}, kBare, "Right Down R Right s",
     {4, 1, 0, 0x0E}},
    {"S with Shift or Caps Lock", {2, 1, 0x00, 0x0E}, kData, "Enter S", {2, 1, 0x04, 0x0E}},
    {"S with Ctrl", {2, 1, 0x00, 0x0E}, kData, "Enter Ctrl+S", {2, 1, 0x04, 0x0E}},
    {"keypad Enter does not toggle", {2, 1, 0x00, 0x0E}, kData, "KeypadEnter s", {2, 1, 0x00, 0x0E}},
    {"keypad Enter does not start an entry", {2, 1, 0x70, 0x0E}, kData, "Up KeypadEnter 5 Right s",
     {2, 1, 0x80, 0x0E}},
};

TEST(HeaderEditor, SavesWhatTheKeysMade) {
  // Each case gets a fresh directory and run, so no file, key or screen carries over to the next.
  // In mapper 42, or 0x2A, the low nibble makes byte 6 0xA0, and the high nibble joins the kept
  // 0x0E to make byte 7 0x2E. Halving an odd count rounds to the even neighbour: 5 gives 2, 7
  // gives 4, and 255 gives 128.
  for (const SaveCase& c : kSaveCases) {
    TempDir dir;
    dir.write("GAME.NES", imageWithHeader(c.before, c.dataBytes));
    QuarvoRun run(dir.path());
    // The keys after an entry show how it ended. In "Up Enter 3 0 0 Right s" the third digit
    // closes the entry and 300 is refused, so Right steps the old mapper 7 to 8. In "Enter 3
    // KeypadEnter 2 s" the keypad key is dropped, the digits make 32, and s already saves.
    pressKeys(run.keys(), c.keys);
    EXPECT_EQ(0, run.run({"-e", "GAME"})) << c.what;
    // The expected file is built anew from the `after` bytes with the same amount of data. The
    // comparison therefore also fails if a save disturbs bytes 8-15, the data behind the header or
    // the length of the file.
    EXPECT_EQ(imageWithHeader(c.after, c.dataBytes), dir.read("GAME.NES")) << c.what;
    // A save leaves the screen cleared, with nothing printed after it.
    EXPECT_EQ("", run.screenText()) << c.what;
    // No key may be left over: an editor that left before reaching the final s would leave keys
    // waiting, even where the file happens to match.
    EXPECT_EQ(0u, run.keys().pending()) << c.what;
  }
}

// Each sequence first changes something or begins to, so a file that stays the same shows that the
// change was dropped. The first three leave by key, the last two by running out of input, which
// must end the same way as quitting.
TEST(HeaderEditor, QuitLeavesTheFileAsItWas) {
  const char* const kQuits[] = {
      "Enter Esc", "Enter q", "Enter Q",
      "Enter",            // the input ends in the editor
      "Up Enter 2 5",     // ... and in a numeric entry
  };
  for (const char* keys : kQuits) {
    TempDir dir;
    // Kept in a variable because the same bytes are both the file's start and its expected end.
    // Mapper 7 makes the unfinished 25 of the last sequence a different value, which would show if
    // it were saved.
    const Bytes image = imageWithHeader({2, 1, 0x70, 0x0E}, kData);
    dir.write("GAME.NES", image);
    QuarvoRun run(dir.path());
    pressKeys(run.keys(), keys);
    run.run({"-e", "GAME"});
    EXPECT_EQ(image, dir.read("GAME.NES")) << keys;
    // screenText() covers the whole screen, so this also requires that nothing of the editor
    // remains around the message.
    EXPECT_EQ("Program aborted.\n", run.screenText()) << keys;
  }
}

// Two colours are involved, and their order matters: the clear fills the screen in light grey, and
// the message is then printed in bright white. Setting bright white before the clear would colour
// the empty cells too.
TEST(HeaderEditor, LeavesThroughALightGreyClearIntoBrightWhite) {
  TempDir dir;
  dir.write("GAME.NES", imageWithHeader({2, 1, 0, 0}, kData));
  QuarvoRun run(dir.path());
  pressKeys(run.keys(), "Esc");
  run.run({"-e", "GAME"});
  EXPECT_EQ(kBrightWhite, run.foreground(1, 1));  // "Program aborted."
  EXPECT_EQ(kBlack, run.background(1, 1));
  // The message is far too short to reach the last cell of the screen, so this cell still has the
  // colour the clear gave it.
  EXPECT_EQ(kLightGrey, run.foreground(25, 80));  // the cleared screen
  EXPECT_EQ(kBlack, run.background(25, 80));
}

// The failure comes at the save, after the editor has read the file and taken a change. The run
// must then end with the editor's screen gone and the file unchanged, rather than with the blank
// screen of a successful save.
TEST(HeaderEditor, ReadOnlyFileOnSaveAbortsAbnormallyOnAClearedScreen) {
  TempDir dir;
  const Bytes image = imageWithHeader({2, 1, 0, 0x0E}, kData);
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  // Wraps the run's own file system, so the editor still finds and reads the real file in the
  // directory. It has to be set to read-only and handed to the run before run() starts the
  // program.
  FailingFileSystem withoutWritePermission(run.hostFileSystem());
  withoutWritePermission.openFilesReadOnly();
  run.useFileSystem(withoutWritePermission);
  // Enter switches the trainer on first, so the bytes to be saved differ from the file: byte 6
  // would go from 0x00 to 0x04. Without that change, the comparison below would hold even if the
  // save had gone through.
  pressKeys(run.keys(), "Enter s");
  run.run({"-e", "GAME"});
  EXPECT_EQ(image, dir.read("GAME.NES"));
  // The wording separates this from a quit, which prints "Program aborted." on an equally cleared
  // screen. The user can tell from it that the save did not happen.
  EXPECT_EQ("Program aborted abnormally!\n", run.screenText());
}

}  // namespace
}  // namespace quarvo::testing

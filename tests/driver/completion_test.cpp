// The end of each file: the one message of its outcome, in which colours,
// and a failure of the last close counting as a failure.

#include <gtest/gtest.h>

#include "driver/completion.h"
#include "support/session_rig.h"

namespace quarvo::testing {
namespace {

// One row of the table: the code goes into the session's outcome before completeFile runs, and the
// text is all that the first screen row may then hold.
struct MessageCase {
  std::int16_t code;
  std::string text;    // "" when the code prints nothing
  bool ownColours;     // bright white on black whatever was in effect
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << "code " << c.code; }

class ResultMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ResultMessage, IsPrintedOnceInItsColoursAndTheCodeIsReset) {
  const MessageCase& c = GetParam();
  SessionRig rig;
  // Directory and name are set apart so that the row shows which one a message quotes: code 76
  // gives "C:\ROMS\: Path not found!", code 53 "GAME.NES: File not found!".
  rig.session.file.directoryPart = "C:\\ROMS\\";
  rig.session.file.fileNamePart = "GAME.NES";
  rig.session.outcome = c.code;
  // A pair unlike bright white on black, so that a message keeping the colours in effect can be
  // told from one that sets its own.
  rig.console.setColor(kYellow, kBlue);
  EXPECT_EQ(Next::kEnd, completeFile(rig.session));
  EXPECT_EQ(c.text, rig.row(1));
  EXPECT_EQ("", rig.row(2));
  // The outcome is cleared but anyFileFailed stays set, so the failure outlasts the reset.
  EXPECT_EQ(result::kOk, rig.session.outcome);
  EXPECT_EQ(c.code != 0, rig.session.anyFileFailed) << "every code but 0 makes the exit status 1";
  EXPECT_EQ(c.text.empty() ? 0 : 1, rig.console.screen().cursorRow()) << "a message ends its line";
  // With an empty text the loop has no columns to visit, so the silent codes get no colour check.
  for (std::size_t col = 1; col <= c.text.size(); ++col) {
    const int column = static_cast<int>(col);
    EXPECT_EQ(c.ownColours ? kBrightWhite : kYellow, rig.foreground(1, column)) << "column " << col;
    EXPECT_EQ(c.ownColours ? kBlack : kBlue, rig.background(1, column)) << "column " << col;
  }
}

// Codes 128, 3 and -1 print nothing yet still count as failures. Of the two abort messages only
// 255 changes the colours; 254 keeps the yellow on blue.
INSTANTIATE_TEST_SUITE_P(Codes, ResultMessage,
                         ::testing::Values(MessageCase{0, "", false},
                                           MessageCase{2, "GAME.NES: No valid header found!", false},
                                           MessageCase{53, "GAME.NES: File not found!", false},
                                           MessageCase{64, "GAME.NES: Bad filename!", false},
                                           MessageCase{76, "C:\\ROMS\\: Path not found!", false},
                                           MessageCase{128, "", false},
                                           MessageCase{254, "Program aborted.", false},
                                           MessageCase{255, "Program aborted abnormally!", true},
                                           MessageCase{3, "", false}, MessageCase{-1, "", false}));

// What a disk that reports the trouble only when the file is closed does.
class FailingCloseFile final : public File {
 public:
  std::size_t readAt(std::uint64_t, void*, std::size_t) override { return 0; }
  void writeAt(std::uint64_t, const void*, std::size_t) override {}
  std::uint64_t length() override { return 0; }
  bool writable() const override { return true; }
  void sync() override {}
  void close() override {
    if (closed_) return;
    // Set before the throw, so that only the first close fails and a repeated one returns quietly.
    closed_ = true;
    throw FsError(FsErrorClass::kOther, "no space left on device");
  }

 private:
  bool closed_ = false;
};

TEST(Completion, AFailingCloseOfTheImageEndsTheFileInError) {
  SessionRig rig;
  // The test sets no outcome itself: the message and the failure flag must come from the close
  // made inside completeFile.
  rig.session.file.image = std::make_unique<RomImage>(std::make_unique<FailingCloseFile>(), "GAME.NES");
  EXPECT_EQ(Next::kEnd, completeFile(rig.session));
  EXPECT_EQ("Program aborted abnormally!", rig.row(1));
  EXPECT_TRUE(rig.session.anyFileFailed);
  // The image is let go even though its close threw.
  EXPECT_EQ(nullptr, rig.session.file.image);
}

}  // namespace
}  // namespace quarvo::testing

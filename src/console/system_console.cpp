#include "console/system_console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "console/output_sink.h"
#include "console/pipe_keyboard.h"
#include "console/system_clock.h"
#include "console/terminal_display.h"
#include "console/terminal_restore.h"
#include "console/transcript_display.h"
#include "console/tty_keyboard.h"

namespace quarvo {
namespace {

constexpr int kKeyboardFd = STDIN_FILENO;
constexpr int kScreenFd = STDOUT_FILENO;
constexpr int kProgressFd = STDERR_FILENO;

// The terminal on stdout, as a TerminalDisplay sees it.
class StdoutTerminal final : public TerminalPort {
 public:
  explicit StdoutTerminal(TerminalRestore& restore) : restore_(restore) {}
  void send(std::string_view bytes) override { writeAll(kScreenFd, bytes); }
  TerminalSize size() override {
    winsize size{};
    TerminalSize cells;
    if (::ioctl(kScreenFd, TIOCGWINSZ, &size) == 0) {
      if (size.ws_row > 0) cells.rows = size.ws_row;
      if (size.ws_col > 0) cells.cols = size.ws_col;
    }
    return cells;
  }
  bool takeRedrawRequest() override { return restore_.takeRedrawRequest(); }
  void setExitMove(std::string_view bytes) override { restore_.setExitMove(bytes); }

 private:
  TerminalRestore& restore_;
};

// The width of the terminal on standard error; 0 when it says none.
int progressColumns() {
  winsize size{};
  return ::ioctl(kProgressFd, TIOCGWINSZ, &size) == 0 ? static_cast<int>(size.ws_col) : 0;
}

// Text for a pipe or a file. When the reader has gone (a closed pipe) the
// program ends at once, as SIGPIPE ends it, and a working file goes as on any
// interrupt (endAsSignalled); when the disk is full, the rest of the
// transcript is dropped. The images the program works on are not affected.
class StdoutTranscript {
 public:
  void write(std::string_view text) {
    if (broken_) return;
    if (writeAll(kScreenFd, text)) return;
    if (errno == EPIPE) endAsSignalled(SIGPIPE);
    broken_ = true;
  }

 private:
  bool broken_ = false;
};

class RealConsole final : public SystemConsole {
 public:
  explicit RealConsole(const ConsoleChoice& choice) {
    // Also without any terminal: its signal handlers delete the working
    // files that must not outlive the program. A screen in transcript form
    // gets no escape codes from it either, on a terminal or not.
    restore_ = std::make_unique<TerminalRestore>(choice.keysFromTerminal ? kKeyboardFd : -1,
                                                 choice.screenOnTerminal ? kScreenFd : -1);
    Wakeup wakeup;
    if (choice.screenOnTerminal) {
      terminal_ = std::make_unique<StdoutTerminal>(*restore_);
      auto display = std::make_unique<TerminalDisplay>(*terminal_);
      TerminalDisplay* shown = display.get();
      display_ = std::move(display);
      wakeup.handle = [this, shown] {
        restore_->drainWake();
        shown->refresh();
      };
    } else {
      display_ = std::make_unique<TranscriptDisplay>([this](std::string_view text) { transcript_.write(text); });
      if (restore_) wakeup.handle = [this] { restore_->drainWake(); };
    }
    if (restore_) wakeup.fd = restore_->wakeFd();
    if (choice.keysFromTerminal) {
      keyboard_ = std::make_unique<TtyKeyboard>(kKeyboardFd, wakeup);
    } else {
      keyboard_ = std::make_unique<PipeKeyboard>(kKeyboardFd, wakeup);
    }
    console_ = std::make_unique<Console>(*display_, *keyboard_, clock_);
    if (::isatty(kProgressFd) == 1 && ::isatty(kScreenFd) != 1) {
      progress_ = std::make_unique<TerminalProgressLine>(
          [](std::string_view bytes) { writeAll(kProgressFd, bytes); }, progressColumns);
    } else {
      progress_ = std::make_unique<NullProgressLine>();
    }
  }

  Console& console() override { return *console_; }
  ProgressLine& progressLine() override { return *progress_; }

 private:
  // Declared in the order of building; destroyed the other way round, so the
  // terminal is given back last.
  std::unique_ptr<TerminalRestore> restore_;
  std::unique_ptr<TerminalPort> terminal_;
  StdoutTranscript transcript_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Keyboard> keyboard_;
  SystemClock clock_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<ProgressLine> progress_;
};

}  // namespace

ConsoleChoice chooseConsole(const char* term, bool stdoutIsTerminal, bool stdinIsTerminal) {
  const bool takesEscapes = term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
  return {.screenOnTerminal = stdoutIsTerminal && takesEscapes, .keysFromTerminal = stdinIsTerminal};
}

std::unique_ptr<SystemConsole> makeSystemConsole() {
  // A reader that goes away must not kill the program in the middle of a
  // write of its own: writes to a closed pipe fail instead, and the writer
  // ends the program at a point of its choosing (endAsSignalled).
  std::signal(SIGPIPE, SIG_IGN);
  return std::make_unique<RealConsole>(
      chooseConsole(std::getenv("TERM"), ::isatty(kScreenFd) == 1, ::isatty(kKeyboardFd) == 1));
}

}  // namespace quarvo

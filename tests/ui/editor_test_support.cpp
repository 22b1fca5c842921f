#include "ui/editor_test_support.h"

#include <map>
#include <stdexcept>
#include <string>

#include "driver/program.h"
#include "driver/session.h"

namespace quarvo::testing {

std::size_t pressKeys(ScriptKeyboard& keyboard, std::string_view script) {
  static const std::map<std::string, Key, std::less<>> kNamed = {
      {"Up", {scan::kUp, 0}},           {"Down", {scan::kDown, 0}},
      {"Left", {scan::kLeft, 0}},       {"Right", {scan::kRight, 0}},
      {"Enter", {scan::kEnter, '\r'}},  {"KeypadEnter", {scan::kKeypadEnter, '\r'}},
      {"Esc", {scan::kEsc, 27}},        {"Backspace", {scan::kBackspace, 8}},
      {"Tab", {scan::kTab, '\t'}},      {"Space", {scan::kSpace, ' '}},
      {"Ctrl+S", {scan::kS, 19}},
  };
  std::size_t pressed = 0;
  std::size_t at = 0;
  while (at < script.size()) {
    const std::size_t end = std::min(script.find(' ', at), script.size());
    const std::string_view word = script.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (auto named = kNamed.find(word); named != kNamed.end()) {
      keyboard.press(named->second);
    } else if (word.size() == 1) {
      keyboard.type(word);
    } else {
      throw std::invalid_argument("unknown key: " + std::string(word));
    }
    ++pressed;
  }
  return pressed;
}

Bytes imageWithHeader(std::array<std::uint8_t, 4> bytes4to7, std::size_t dataBytes) {
  Bytes image = {'N', 'E', 'S', 0x1A, bytes4to7[0], bytes4to7[1], bytes4to7[2], bytes4to7[3],
                 'J', 'U', 'N', 'K', 1, 2, 3, 4};
  for (std::size_t i = 0; i < dataBytes; ++i) image.push_back(static_cast<std::uint8_t>(i * 13 + 5));
  return image;
}

// Copies the screen before handing out each key.
class ScreenAtKeyRun::SnapshotKeyboard final : public Keyboard {
 public:
  explicit SnapshotKeyboard(ScriptKeyboard& script) : script_(script) {}
  void watch(const Console& console) { console_ = &console; }

  std::optional<Key> next(double timeoutSeconds) override {
    screens.push_back(console_->screen());
    return script_.next(timeoutSeconds);
  }
  bool ended() const override { return script_.ended(); }

  std::vector<ScreenModel> screens;

 private:
  ScriptKeyboard& script_;
  const Console* console_ = nullptr;
};

// Every file opened for byte access comes back read-only.
class ScreenAtKeyRun::ReadOnlyFileSystem final : public FileSystem {
 public:
  explicit ReadOnlyFileSystem(FileSystem& inner) : inner_(inner) {}
  FileInfo stat(const std::string& path) override { return inner_.stat(path); }
  std::unique_ptr<File> openForBytes(const std::string& path) override { return inner_.openForReading(path); }
  std::unique_ptr<File> openForReading(const std::string& path) override { return inner_.openForReading(path); }
  std::unique_ptr<File> createExclusive(const std::string& path, std::uint32_t permissions) override {
    return inner_.createExclusive(path, permissions);
  }
  void remove(const std::string& path) override { inner_.remove(path); }
  std::string onDiskName(const std::string& path) override { return inner_.onDiskName(path); }
  void rename(const std::string& from, const std::string& to) override { inner_.rename(from, to); }
  bool link(const std::string& from, const std::string& to) override { return inner_.link(from, to); }
  void syncDirectoryOf(const std::string& path) override { inner_.syncDirectoryOf(path); }
  std::vector<DirectoryEntry> list(const std::string& directory) override { return inner_.list(directory); }

 private:
  FileSystem& inner_;
};

ScreenAtKeyRun::ScreenAtKeyRun(const std::filesystem::path& directory, bool readOnly)
    : keyboard_(std::make_unique<SnapshotKeyboard>(script_)),
      console_(display_, *keyboard_, clock_),
      posixFs_(PosixFileSystem::Options{directory.string(), {}}),
      readOnlyFs_(readOnly ? std::make_unique<ReadOnlyFileSystem>(posixFs_) : nullptr),
      interpreter_(readOnlyFs_ ? *readOnlyFs_ : static_cast<FileSystem&>(posixFs_)) {
  keyboard_->watch(console_);
}

ScreenAtKeyRun::~ScreenAtKeyRun() = default;

int ScreenAtKeyRun::run(const std::vector<std::string>& arguments) {
  FileSystem& fs = readOnlyFs_ ? *readOnlyFs_ : static_cast<FileSystem&>(posixFs_);
  Session session(console_, fs, interpreter_);
  return runProgram(session, arguments);
}

const ScreenModel& ScreenAtKeyRun::screenAtKey(std::size_t index) const { return keyboard_->screens.at(index); }

std::size_t ScreenAtKeyRun::keyRequests() const { return keyboard_->screens.size(); }

}  // namespace quarvo::testing

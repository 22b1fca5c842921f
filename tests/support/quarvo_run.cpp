/*
 * Runs the program in-process and gathers what it showed, and supplies the temporary directories
 * and NES 2.0 images such runs work on. A recorder serves as the rig's display: it appends rows
 * that scroll off, are cleared or remain at the end to one transcript. Standard output is appended
 * to the same string, so both stay in the order they came. The image builder takes header and area
 * sizes from one shape, which keeps them in agreement.
 */
#include "support/quarvo_run.h"


#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/cp437.h"

namespace quarvo::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarvo-test-XXXXXX").string();
  // mkdtemp() replaces the X's in the buffer itself, so the path may be taken from `pattern` only
  // after the call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Give back write permission that a test took away, so everything goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The bits are added before increment() steps down into the directory, so one that a test
    // locked can still be entered. Files need no such help: deleting them depends on the
    // directory's bits.
    if (it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const Bytes& bytes) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::writeText(const std::string& name, const std::string& text) const {
  write(name, Bytes(text.begin(), text.end()));
}

Bytes TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status() looks at the link and not at its target, so a dangling link counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps every row that leaves the screen, and the last screen at the end.
class QuarvoRun::TranscriptRecorder final : public Display {
 public:
  TranscriptRecorder(std::string& out, std::vector<ScreenModel>& keyWaitScreens)
      : out_(out), keyWaitScreens_(keyWaitScreens) {}
  void attach(ScreenModel& model) override {
    model.onScrollOff = [this](const ScreenModel::Row& row) { out_ += ScreenModel::rowUtf8(row) + "\n"; };
    model.onClear = [this](const ScreenModel& screen) { keep(screen); };
  }
  void present(const ScreenModel& model) override {
    // The copy brings along the live model's callbacks, which write to the transcript; they are
    // cleared so that a stored screen cannot add rows to it.
    ScreenModel& copy = keyWaitScreens_.emplace_back(model);
    copy.onScrollOff = nullptr;
    copy.onClear = nullptr;
  }
  void finish(const ScreenModel& model) override { keep(model); }

 private:
  void keep(const ScreenModel& screen) {
    // A cursor past column 0 makes its row count even if nothing is visible there. With row 3 the
    // last used and the cursor on row 5, column 2 keeps rows 0 to 5, while column 0 keeps rows 0
    // to 3.
    const int last = std::max(screen.lastUsedRow(), screen.cursorCol() > 0 ? screen.cursorRow() : -1);
    for (int r = 0; r <= last; ++r) out_ += screen.rowUtf8(r) + "\n";
  }
  std::string& out_;
  std::vector<ScreenModel>& keyWaitScreens_;
};

QuarvoRun::QuarvoRun(const std::filesystem::path& directory) : QuarvoRun(directory, Options{}) {}

QuarvoRun::QuarvoRun(const std::filesystem::path& directory, Options options)
    : QuarvoRun(ProgramRig::Files::inDirectory(directory, options.driveRoots), options) {}

QuarvoRun::QuarvoRun(FileSystem& fs) : QuarvoRun(fs, Options{}) {}

QuarvoRun::QuarvoRun(FileSystem& fs, Options options) : QuarvoRun(ProgramRig::Files::on(fs), options) {}

// The recorder refers to transcript_ and keyWaitScreens_, and the rig refers to the recorder. The
// members must stay declared in that order, so that each is built before its user and destroyed
// after it.
QuarvoRun::QuarvoRun(ProgramRig::Files files, Options options)
    : recorder_(std::make_unique<TranscriptRecorder>(transcript_, keyWaitScreens_)),
      rig_(*recorder_, std::move(files), options.interpreter) {
  rig_.streams.alsoOut = &transcript_;
}

void QuarvoRun::useFileSystem(FileSystem& fs) { rig_.useFileSystem(fs); }

int QuarvoRun::run(const std::vector<std::string>& arguments) { return rig_.runProgram(arguments); }

int QuarvoRun::foreground(int row, int col) const { return rig_.foreground(row, col); }

int QuarvoRun::background(int row, int col) const { return rig_.background(row, col); }

// In the exponent form the page size plays no part: 0xF29 has exponent 10 and multiplier 3, giving
// 3072 bytes. Below 0xF00, a field of 2 with 16384-byte pages gives 32768.
std::size_t nes2AreaBytes(int field, std::size_t pageSize) {
  if (field < 0xF00) return static_cast<std::size_t>(field) * pageSize;
  const int exponent = (field >> 2) & 0x3F;
  return (std::size_t{1} << exponent) * static_cast<std::size_t>(2 * (field & 3) + 1);
}

Bytes nes2Header(const Nes2Shape& shape) {
  const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
  // Mapper 0x123 is spread over three bytes: 3 in the high nibble of byte 6, 2 in that of byte 7,
  // 1 in the low nibble of byte 8. The 0x08 in byte 7 marks the header as NES 2.0.
  return {'N',
          'E',
          'S',
          0x1A,
          byte(shape.prg & 0xFF),
          byte(shape.chr & 0xFF),
          byte(shape.byte6Flags | (shape.mapper & 0x0F) << 4),
          byte((shape.mapper & 0xF0) | 0x08 | (shape.console & 3)),
          byte(shape.submapper << 4 | (shape.mapper >> 8 & 0x0F)),
          byte((shape.chr >> 8 & 0x0F) << 4 | (shape.prg >> 8 & 0x0F)),
          shape.byte10,
          shape.byte11,
          shape.byte12,
          shape.byte13,
          shape.byte14,
          shape.byte15};
}

Bytes makeNes2Image(const Nes2Shape& shape) {
  Bytes image = nes2Header(shape);
  const auto fill = [&](std::size_t count, int seed, std::size_t pageSize) {
    for (std::size_t i = 0; i < count; ++i) {
      const int page = seed + static_cast<int>(i / pageSize);
      // Only the low 8 bits are kept. Byte 0 of the first PRG page is 10 * 31 = 310, stored as 54;
      // byte 0 of the second, with page 11 and i = 16384, comes to 149.
      image.push_back(static_cast<std::uint8_t>(page * 31 + i * 7 + (i >> 8)));
    }
  };
  if (shape.byte6Flags & 4) fill(512, 1, 512);
  fill(nes2AreaBytes(shape.prg, 16384), 10, 16384);
  fill(nes2AreaBytes(shape.chr, 8192), 5000, 8192);
  image.insert(image.end(), shape.following.begin(), shape.following.end());
  return image;
}

}  // namespace quarvo::testing

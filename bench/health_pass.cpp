// What the dump's health costs the listing: the checksums' pass of -l (the
// CRC32s) over every .NES file of a directory, timed with the health scan
// and without it, each the median of several rounds. Prints the two times
// in seconds, one a line: "sums 0.123" and "sums+health 0.134".
//
//   quarvo_health_bench DIRECTORY [ROUNDS]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "identity/dump_health.h"
#include "identity/rom_checksums.h"
#include "image/rom_image.h"

namespace {

using quarvo::File;

// A host file read with pread: the bench needs no DOS names.
class ReadOnlyFile final : public File {
 public:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  ~ReadOnlyFile() override { close(); }
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
    const ssize_t got = ::pread(fd_, buffer, n, static_cast<off_t>(offset));
    return got < 0 ? 0 : static_cast<std::size_t>(got);
  }
  void writeAt(std::uint64_t, const void*, std::size_t) override {}
  std::uint64_t length() override { return static_cast<std::uint64_t>(::lseek(fd_, 0, SEEK_END)); }
  bool writable() const override { return false; }
  void sync() override {}
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// One pass over every file; returns the seconds it took.
double pass(const std::vector<std::string>& paths, bool health) {
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t findings = 0;
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    quarvo::RomImage image(std::make_unique<ReadOnlyFile>(fd), path);
    const quarvo::InesHeader header = image.readHeader();
    const quarvo::ImageLayout layout = header.formatOrDefault().layout(header);
    if (health) {
      quarvo::DumpHealthScan scan(layout, image.length());
      quarvo::computeRomChecksums(image.file(), layout, quarvo::ChecksumAccumulator::Sums::kCrc32Only, &scan);
      findings += scan.finish(image.file()).clean() ? 0 : 1;
    } else {
      quarvo::computeRomChecksums(image.file(), layout, quarvo::ChecksumAccumulator::Sums::kCrc32Only);
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (findings == paths.size() + 1) std::puts("");  // keeps the scan's result alive
  return took.count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".NES") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  pass(paths, true);  // the page cache holds every file from here on
  std::vector<double> sums, withHealth;
  for (int round = 0; round < rounds; ++round) {
    sums.push_back(pass(paths, false));
    withHealth.push_back(pass(paths, true));
  }
  std::printf("sums %.6f\nsums+health %.6f\n", median(sums), median(withHealth));
  return 0;
}

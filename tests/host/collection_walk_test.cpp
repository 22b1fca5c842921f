// Whole directories of images repaired in one walk, as a user with a pipe of
// "y" answers runs it: the directory's entries are read a bounded number of
// times, not once per look-up, and another program's changes between two
// images are seen all the same.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/posix_file_system.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kFooter = 6;

Bytes clean() { return makeImage({}); }
Bytes withFooter() { return makeImage({.footer = Bytes(kFooter, 0xA5)}); }

std::string imageName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "G%05d.NES", i);
  return name;
}

void writeImages(const TempDir& dir, int count) {
  for (int i = 0; i < count; ++i) dir.write(imageName(i), withFooter());
}

// "y" to each footer question and each prompt between two files.
void answerYes(QuarvoRun& run, int images) { run.keys().type(std::string(2 * images, 'y')); }

PosixFileSystem& posixOf(QuarvoRun& run) { return dynamic_cast<PosixFileSystem&>(run.hostFileSystem()); }

// Repairs `images` images without backups in a directory that also holds
// `others` other files; returns the directory readings of the whole run.
std::uint64_t readingsOfARepairWalk(int images, int others, std::uint64_t watchAfter) {
  TempDir dir;
  writeImages(dir, images);
  for (int i = 0; i < others; ++i) dir.writeText("D" + std::to_string(i) + ".DAT", "");
  QuarvoRun run(dir.path());
  posixOf(run).watchDirectoriesAfter(watchAfter);
  answerYes(run, images);
  run.run({"-c:eb", "*.NES"});
  for (int i = 0; i < images; ++i) EXPECT_EQ(clean(), dir.read(imageName(i))) << imageName(i);
  EXPECT_EQ(std::size_t(images + others), dir.names().size()) << "a backup or a working file left";
  return posixOf(run).directoryReads();
}

TEST(CollectionWalk, RepairingAWholeDirectoryReadsItsEntriesABoundedNumberOfTimes) {
  // About three look-ups of missing names per image (the working file twice,
  // the listing's), one listing: twelve images or forty-eight, the same readings.
  const std::uint64_t few = readingsOfARepairWalk(12, 0, 0);
  const std::uint64_t many = readingsOfARepairWalk(48, 0, 0);
  EXPECT_EQ(few, many);
  EXPECT_LE(many, 4u);
}

TEST(CollectionWalk, ALargeDirectoryIsWatchedAsTheProgramRunsByDefault) {
  // Among 3000 other files the readings stop once they have cost more than a watch.
  const std::uint64_t few = readingsOfARepairWalk(12, 3000, 32768);
  const std::uint64_t many = readingsOfARepairWalk(36, 3000, 32768);
  EXPECT_EQ(few, many);
  EXPECT_LE(many, 16u);
}

// The host file system with a hook before each open of an image: another
// program at work in the directory between two images.
class BetweenImages final : public FileSystem {
 public:
  BetweenImages(FileSystem& inner, std::function<void(const std::string&)> hook)
      : inner_(inner), hook_(std::move(hook)) {}
  FileInfo stat(const std::string& path) override { return inner_.stat(path); }
  std::unique_ptr<File> openForBytes(const std::string& path) override {
    hook_(path);
    return inner_.openForBytes(path);
  }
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
  std::function<void(const std::string&)> hook_;
};

class ChangesBetweenImages : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ChangesBetweenImages, AreSeenByTheNextImage) {
  TempDir dir;
  writeImages(dir, 6);
  dir.writeText("g00004.bak", "an old backup");
  QuarvoRun run(dir.path());
  posixOf(run).watchDirectoriesAfter(GetParam());
  const auto host = [&](const std::string& name) { return (dir / name).string(); };
  bool changed = false;
  BetweenImages between(run.hostFileSystem(), [&](const std::string& path) {
    if (!changed && path.ends_with(imageName(2))) {
      changed = true;
      // A backup of image 3 in another case, and image 4's old backup gone.
      const int fd = ::open(host("g00003.bak").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
      ASSERT_EQ(0, ::rename(host("g00004.bak").c_str(), host("moved.txt").c_str()));
    }
  });
  run.useFileSystem(between);
  answerYes(run, 6);
  run.run({"-c:e", "*.NES"});
  EXPECT_TRUE(changed);

  for (int i = 0; i < 6; ++i) EXPECT_EQ(clean(), dir.read(imageName(i))) << imageName(i);
  // Image 3's backup took the name that was there, image 4's a name of its own.
  EXPECT_EQ((std::vector<std::string>{"G00000.BAK", "G00000.NES", "G00001.BAK", "G00001.NES", "G00002.BAK",
                                      "G00002.NES", "G00003.NES", "G00004.BAK", "G00004.NES", "G00005.BAK",
                                      "G00005.NES", "g00003.bak", "moved.txt"}),
            dir.names());
  EXPECT_EQ(withFooter(), dir.read("g00003.bak"));
  EXPECT_EQ(withFooter(), dir.read("G00004.BAK"));
}

INSTANTIATE_TEST_SUITE_P(Watching, ChangesBetweenImages, ::testing::Values(0, 32768, DirectoryNames::kNever),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("AtOnce")
                                  : info.param == DirectoryNames::kNever ? std::string("Never")
                                                                          : std::string("ByDefault");
                         });

}  // namespace
}  // namespace quarvo::testing

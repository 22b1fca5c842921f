// A disk that fills up while an image is rebuilt: the rebuild ends with the
// error outcome, the image stays whole under its name, and once there is room
// again the same command finishes the job.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "faults/fault_walk.h"
#include "support/byte_pieces.h"
#include "support/image_builder.h"

namespace quarvo::testing {
namespace {

// An image of mapper 1 whose PRG halves repeat, and what cutting them down
// makes of it.
struct CutImage {
  Bytes before;
  Bytes after;
};

CutImage cutImage(int halfPages, int chrPages, std::size_t footerSize) {
  const Bytes half = pattern(std::size_t(halfPages) * 16384, 1);
  const Bytes chr = pattern(std::size_t(chrPages) * 8192, 2);
  const Bytes footer = pattern(footerSize, 3);
  return {ImageBuilder().mapper(1).prg(concat({half, half})).chr(chr).footer(footer).build(),
          ImageBuilder().mapper(1).prg(half).chr(chr).footer(footer).build()};
}

TEST(DiskFull, EveryFillingPointOfARebuildLeavesTheImageWhole) {
  const CutImage image = cutImage(1, 1, 300);
  const Scenario cut{.setUp = [&](const TempDir& dir) { dir.write("GAME.NES", image.before); },
                     .arguments = {"-d:a", "GAME.NES"}};
  const std::size_t written = image.after.size();
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{16}, written / 2, written - 1}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(written) + " bytes");
    TempDir dir;
    cut.setUp(dir);
    QuarvoRun run(dir.path());
    FailingFileSystem disk(run.hostFileSystem());
    disk.runOutOfSpaceAfter(room);
    run.useFileSystem(disk);
    EXPECT_EQ(1, run.run(cut.arguments));
    EXPECT_TRUE(contains(run.transcript(), "Program aborted abnormally!\n")) << run.transcript();
    EXPECT_FALSE(contains(run.transcript(), "succesfully truncated!"));
    EXPECT_EQ("old", versionOf(dir, "GAME.NES", {{"old", image.before}}));
    EXPECT_EQ(std::vector<std::string>{}, namesBesides(dir, {"GAME.NES", "~QUARVO.$$$"}));

    // Room again: the same command finishes, and nothing of the failed try is left.
    runWithFailure(cut, dir, 0, 0);
    EXPECT_EQ("new", versionOf(dir, "GAME.NES", {{"new", image.after}}));
    EXPECT_EQ("old", versionOf(dir, "GAME.BAK", {{"old", image.before}}));
    EXPECT_EQ((std::vector<std::string>{"GAME.BAK", "GAME.NES"}), dir.names());
  }
}

// A real file system of 1 MiB (tmpfs), where the machine lets the test mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

TEST(DiskFull, ARebuildOnARealFullDiskLeavesTheImageWhole) {
  TempDir base;
  SmallDisk disk(base / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 700 KiB before, about 450 KiB after: both do not fit into 1 MiB.
  const CutImage image = cutImage(8, 8, 380 * 1024);
  ASSERT_GT(image.before.size() + image.after.size(), 1024u * 1024u);
  const std::filesystem::path dir = base / "disk";
  {
    std::ofstream out(dir / "GAME.NES", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.before.data()), static_cast<std::streamsize>(image.before.size()));
  }
  QuarvoRun run(dir);
  EXPECT_EQ(1, run.run({"-d:a", "GAME.NES"}));
  EXPECT_TRUE(contains(run.transcript(), "Program aborted abnormally!\n")) << run.transcript();
  std::ifstream in(dir / "GAME.NES", std::ios::binary);
  const Bytes held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(held == image.before) << "the image is " << held.size() << " other bytes";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "GAME.NES" || name == "~QUARVO.$$$") << "a stray file " << name;
  }
}

}  // namespace
}  // namespace quarvo::testing

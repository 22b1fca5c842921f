// Kills the real program with SIGKILL at many moments of a large rebuild and
// of a large join, and checks what a user finds afterwards: the image is the
// old one or the new one, byte for byte, a backup that exists is the complete
// old image, the part files are untouched, and a run to the end from there
// gives the new image with no temporary file left over.
//
// Then it ends the program the way a user does, with SIGINT (Ctrl-C),
// SIGTERM or SIGHUP (the terminal closed), at many moments of a large
// rebuild and of a large join: the same holds, and no working file at all
// is left behind, since the program deletes its own on the way out.
//
//   quarvo_crash_test PATH-TO-QUARVO [KILLS-PER-CASE]
//
// Keys come from a pipe and the output is not a terminal, as in a script.
// The moments are spread over the length of an undisturbed run, with random
// jitter; QUARVO_CRASH_SEED repeats a sequence. Exit status 0 when every kill
// left the files sound.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/image_builder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kPrgPage = 16384;
constexpr int kChrPage = 8192;
constexpr int kPages = 255;
constexpr std::size_t kFooterSize = 14 * 1024 * 1024;

// Page areas filled so that every stretch differs from every other: a byte
// out of place or a block written twice shows.
Bytes patterned(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

// The 16 header bytes of an image of mapper 1 with these pages.
Bytes header(int prgPages, int chrPages, bool trainer) {
  return quarvo::testing::ImageBuilder().pages(prgPages, chrPages).trainer(trainer).mapper(1).header();
}

Bytes concat(const std::vector<const Bytes*>& pieces) {
  Bytes all;
  for (const Bytes* piece : pieces) all.insert(all.end(), piece->begin(), piece->end());
  return all;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> readFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  Bytes bytes(fs::file_size(path, error));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// One kind of run to interrupt.
struct Case {
  std::string name;
  std::vector<std::string> arguments;
  std::string keys;
  std::map<std::string, Bytes> files;  // the directory before the run
  std::string image;                   // the file the run rebuilds or creates
  Bytes oldImage;
  Bytes newImage;
  std::string backup;                  // "" when no backup is made
};

// "~QUARVO.$$$" and its kin: the working files a killed run may leave behind.
bool isScratchName(const std::string& name) {
  return name.size() >= 10 && name.rfind("~QUARV", 0) == 0 && name.compare(name.size() - 4, 4, ".$$$") == 0;
}

Case rebuildCase() {
  const Bytes head = header(kPages, kPages, false);
  const Bytes prg = patterned(std::size_t{kPages} * kPrgPage, 1);
  const Bytes chr = patterned(std::size_t{kPages} * kChrPage, 2);
  const Bytes footer = patterned(kFooterSize, 3);
  Case c;
  c.name = "rebuild without the footer";
  c.arguments = {"-c:e", "GAME.NES"};
  c.keys = "y";
  c.image = "GAME.NES";
  c.oldImage = concat({&head, &prg, &chr, &footer});
  c.newImage = concat({&head, &prg, &chr});
  c.files = {{"GAME.NES", c.oldImage}};
  c.backup = "GAME.BAK";
  return c;
}

// Duplicate PRG halves cut: everything behind them, the large footer
// included, moves up in the rebuilt file.
Case duplicateCutCase() {
  constexpr int kHalf = 127;
  const Bytes half = patterned(std::size_t{kHalf} * kPrgPage, 8);
  const Bytes chr = patterned(std::size_t{kPages} * kChrPage, 9);
  const Bytes footer = patterned(kFooterSize, 10);
  const Bytes oldHead = header(2 * kHalf, kPages, false);
  const Bytes newHead = header(kHalf, kPages, false);
  Case c;
  c.name = "rebuild without duplicate pages";
  c.arguments = {"-d:a", "GAME.NES"};
  c.keys = "";
  c.image = "GAME.NES";
  c.oldImage = concat({&oldHead, &half, &half, &chr, &footer});
  c.newImage = concat({&newHead, &half, &chr, &footer});
  c.files = {{"GAME.NES", c.oldImage}};
  c.backup = "GAME.BAK";
  return c;
}

Case joinCase() {
  const Bytes head = header(kPages, kPages, false);
  const Bytes prg = patterned(std::size_t{kPages} * kPrgPage, 4);
  const Bytes chr = patterned(std::size_t{kPages} * kChrPage, 5);
  const Bytes footer = patterned(kFooterSize, 6);
  const Bytes oldHead = header(1, 1, false);
  const Bytes oldBody = patterned(kPrgPage + kChrPage, 7);
  Case c;
  c.name = "join over an existing image";
  c.arguments = {"-j", "GAME.NES"};
  c.keys = "y";
  c.image = "GAME.NES";
  c.oldImage = concat({&oldHead, &oldBody});
  c.newImage = concat({&head, &prg, &chr, &footer});
  c.files = {{"GAME.NES", c.oldImage}, {"GAME.HDR", head}, {"GAME.PRG", prg},
             {"GAME.CHR", chr}, {"GAME.FTR", footer}};
  return c;
}

class Checker {
 public:
  void fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures_;
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// Starts the program in `dir` with the keys on a pipe; returns its pid.
pid_t start(const std::string& program, const fs::path& dir, const Case& c) {
  int keys[2];
  if (::pipe(keys) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The signals the test sends do what they do by default, whatever this
    // driver was started with (a background job ignores SIGINT).
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      ::signal(signal, SIG_DFL);
      sigaddset(&ending, signal);
    }
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    ::dup2(keys[0], 0);
    ::close(keys[0]);
    ::close(keys[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : c.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(keys[0]);
  if (::write(keys[1], c.keys.data(), c.keys.size()) != static_cast<ssize_t>(c.keys.size())) std::abort();
  ::close(keys[1]);
  return pid;
}

// Waits for the program; its wait status.
int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Waits for the program; true when it ran to its end by itself.
bool finish(pid_t pid) { return WIFEXITED(waitFor(pid)); }

void setUp(const fs::path& dir, const Case& c) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, bytes] : c.files) writeFile(dir / name, bytes);
}

std::string versionOf(const fs::path& path, const Bytes& oldBytes, const Bytes& newBytes) {
  const auto held = readFile(path);
  if (!held) return "missing";
  if (*held == oldBytes) return "old";
  if (*held == newBytes) return "new";
  return std::to_string(held->size()) + " other bytes";
}

// What the directory must hold after any kill. Returns the image's version.
std::string checkAfterKill(Checker& checker, const fs::path& dir, const Case& c, const std::string& moment) {
  const std::string image = versionOf(dir / c.image, c.oldImage, c.newImage);
  if (image != "old" && image != "new") checker.fail(c.name + " " + moment + ": the image is " + image);
  if (!c.backup.empty() && fs::exists(dir / c.backup)) {
    const std::string backup = versionOf(dir / c.backup, c.oldImage, c.newImage);
    if (backup != "old") checker.fail(c.name + " " + moment + ": the backup is " + backup);
  }
  if (image == "new" && !c.backup.empty() && !fs::exists(dir / c.backup)) {
    checker.fail(c.name + " " + moment + ": the new image stands without its backup");
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const bool known = c.files.count(name) || name == c.image || name == c.backup;
    if (!known && !isScratchName(name)) checker.fail(c.name + " " + moment + ": a stray file " + name);
    if (c.files.count(name) && name != c.image && readFile(entry.path()) != c.files.at(name)) {
      checker.fail(c.name + " " + moment + ": the part " + name + " changed");
    }
  }
  return image;
}

// A run to the end from whatever a kill left gives the new image and clears
// the scratch files away.
void checkRecovery(Checker& checker, const std::string& program, const fs::path& dir, const Case& c,
                   const std::string& moment) {
  finish(start(program, dir, c));
  const std::string image = versionOf(dir / c.image, c.oldImage, c.newImage);
  if (image != "new") checker.fail(c.name + " " + moment + ", then run again: the image is " + image);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (isScratchName(name)) checker.fail(c.name + " " + moment + ", then run again: " + name + " is left");
  }
}

void runCase(Checker& checker, const std::string& program, const fs::path& root, const Case& c, int kills,
             std::mt19937& random) {
  const fs::path dir = root / "run";
  // The median of three undisturbed runs: the first one pays for cold caches.
  std::vector<Clock::duration> lengths;
  for (int i = 0; i < 3; ++i) {
    setUp(dir, c);
    const auto begin = Clock::now();
    finish(start(program, dir, c));
    lengths.push_back(Clock::now() - begin);
    if (versionOf(dir / c.image, c.oldImage, c.newImage) != "new") {
      checker.fail(c.name + ": an undisturbed run does not give the new image");
      return;
    }
  }
  std::sort(lengths.begin(), lengths.end());
  const auto length = lengths[1];
  const double micros = std::chrono::duration<double, std::micro>(length).count();
  std::printf("%s: an undisturbed run takes %.1f ms\n", c.name.c_str(), micros / 1000);

  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  int interrupted = 0;
  for (int k = 0; k < kills; ++k) {
    // Stratified: kill k falls in the k-th of `kills` equal stretches of a
    // little less than one run's length.
    const auto delay = std::chrono::microseconds(
        static_cast<std::int64_t>((k + jitter(random)) / kills * micros * 0.95));
    setUp(dir, c);
    const pid_t pid = start(program, dir, c);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const bool ranToEnd = finish(pid);
    interrupted += ranToEnd ? 0 : 1;
    const std::string moment = "killed after " + std::to_string(delay.count()) + " us";
    const std::string image = checkAfterKill(checker, dir, c, moment);
    if (image == "old") checkRecovery(checker, program, dir, c, moment);
  }
  std::printf("%s: %d kills, %d of them before the program ended\n", c.name.c_str(), kills, interrupted);
  fs::remove_all(dir);
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

// Every catchable ending signal at `perSignal` moments spread over one run:
// besides what checkAfterKill asks, the program must have ended by that
// signal (or by itself, when it was done first), and no working file may be
// left.
void signalCase(Checker& checker, const std::string& program, const fs::path& root, const Case& c, int perSignal,
                std::mt19937& random) {
  const fs::path dir = root / "run";
  std::vector<Clock::duration> lengths;
  for (int i = 0; i < 3; ++i) {
    setUp(dir, c);
    const auto begin = Clock::now();
    finish(start(program, dir, c));
    lengths.push_back(Clock::now() - begin);
  }
  std::sort(lengths.begin(), lengths.end());
  const double micros = std::chrono::duration<double, std::micro>(lengths[1]).count();
  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int interrupted = 0;
    for (int k = 0; k < perSignal; ++k) {
      const auto delay = std::chrono::microseconds(
          static_cast<std::int64_t>((k + jitter(random)) / perSignal * micros * 0.95));
      setUp(dir, c);
      const pid_t pid = start(program, dir, c);
      std::this_thread::sleep_for(delay);
      ::kill(pid, signal);
      const int status = waitFor(pid);
      const std::string moment = std::string(signalName(signal)) + " after " + std::to_string(delay.count()) + " us";
      if (WIFSIGNALED(status)) {
        ++interrupted;
        if (WTERMSIG(status) != signal) {
          checker.fail(c.name + " " + moment + ": ended by signal " + std::to_string(WTERMSIG(status)));
        }
      } else if (!WIFEXITED(status)) {
        checker.fail(c.name + " " + moment + ": neither ended nor killed");
      }
      checkAfterKill(checker, dir, c, moment);
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (isScratchName(name)) checker.fail(c.name + " " + moment + ": the working file " + name + " is left");
      }
    }
    std::printf("%s: %d times %s, %d of them before the program ended\n", c.name.c_str(), perSignal,
                signalName(signal), interrupted);
  }
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-QUARVO [KILLS-PER-CASE]\n", argv[0]);
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const int kills = argc > 2 ? std::atoi(argv[2]) : 10;
  const char* seedText = std::getenv("QUARVO_CRASH_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
  std::printf("QUARVO_CRASH_SEED=%u\n", seed);
  std::mt19937 random(seed);

  std::string pattern = (fs::temp_directory_path() / "quarvo-crash-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const fs::path root = pattern;

  Checker checker;
  for (const Case& c : {rebuildCase(), duplicateCutCase(), joinCase()}) {
    runCase(checker, program, root, c, kills, random);
  }
  for (const Case& c : {rebuildCase(), joinCase()}) {
    signalCase(checker, program, root, c, kills, random);
  }
  fs::remove_all(root);
  if (checker.failures() > 0) {
    std::fprintf(stderr, "%d failures\n", checker.failures());
    return 1;
  }
  std::printf("every kill and every signal left the files sound\n");
  return 0;
}

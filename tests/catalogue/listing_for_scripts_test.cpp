// The listing as scripts read it, through the whole program: rows on
// standard output with each path as found, messages on standard error, the
// NUL-ended and JSON Lines forms, the three exit statuses, and a closed
// pipe that ends the run of the real program at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/collection_listing.h"
#include "gamedb/database_fixture.h"
#include "image/header_format.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

Bytes plainGame() { return ImageBuilder().pages(2, 1).build(); }

struct Sums {
  std::string crc;
  std::string sha1;
};

Sums sumsOf(const Bytes& bytes, std::size_t from, std::size_t count) {
  return {referenceCrc32Hex(bytes.data() + from, count), referenceSha1Hex(bytes.data() + from, count)};
}

// The path of each row: after the columns of fixed width (45 characters
// for small mappers and sizes) comes the state, a blank, and the path.
std::vector<std::string> pathsOf(const std::string& rows, char end = '\n') {
  std::vector<std::string> paths;
  for (std::size_t at = 0, stop; (stop = rows.find(end, at)) != std::string::npos; at = stop + 1) {
    const std::string row = rows.substr(at, stop - at);
    paths.push_back(row.substr(row.find(' ', 45) + 1));
  }
  return paths;
}

TEST(ListingForScripts, EachPathAsFoundWithItsFolderNeverUpperCased) {
  TempDir dir;
  const Bytes image = plainGame();
  dir.write("dir/A/a1.nes", image);
  dir.write("dir/B/a1.nes", image);
  dir.write("Mixed Case.nes", image);
  dir.write("jp/\xE3\x83\x9E\xE3\x83\xAA\xE3\x82\xAA \xC3\xA9t\xC3\xA9 \xF0\x9F\x8D\x84.nes", image);
  const struct {
    std::vector<std::string> arguments;
    std::string rows;
  } cases[] = {
      // Two folders with the same name in them: each row says which.
      {{"-l", "dir/*/*.nes"}, "dir/A/a1.nes\ndir/B/a1.nes\n"},
      {{"-l", "dir\\*\\*.nes"}, "dir/A/a1.nes\ndir/B/a1.nes\n"},
      // A name given on the command line, in its case or another: as on disk.
      {{"-l", "Mixed Case.nes"}, "Mixed Case.nes\n"},
      {{"-l", "mixed case"}, "Mixed Case.nes\n"},
      {{"-l", "DIR/a/A1.NES"}, "dir/A/a1.nes\n"},
      {{"-l", "dir/A/*"}, "dir/A/a1.nes\n"},
      // Japanese, an accent, an emoji: the bytes of the name.
      {{"-l", "jp/*.nes"}, "jp/\xE3\x83\x9E\xE3\x83\xAA\xE3\x82\xAA \xC3\xA9t\xC3\xA9 \xF0\x9F\x8D\x84.nes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    QuarvoRun run(dir.path());
    EXPECT_EQ(0, run.run(c.arguments)) << run.errors();
    std::string paths;
    for (const std::string& path : pathsOf(run.output())) paths += path + "\n";
    EXPECT_EQ(c.rows, paths) << run.output();
    EXPECT_EQ("", run.errors());
  }
}

TEST(ListingForScripts, TheFormatColumnIsOneWord) {
  TempDir dir;
  dir.write("a.nes", plainGame());
  const Bytes nes2 = makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .submapper = 1});
  dir.write("b.nes", nes2);
  QuarvoRun run(dir.path());
  EXPECT_EQ(0, run.run({"-l", "*.nes"}));
  const std::string crc = sumsOf(plainGame(), 16, 32768 + 8192).crc;
  const std::string nes2Crc = sumsOf(nes2, 16, 32768 + 8192).crc;
  EXPECT_EQ("iNES    0          32k     8k H - - " + crc + " ok a.nes\n"
            "NES2    4.1        32k     8k H - - " + nes2Crc + " ok b.nes\n",
            run.output());
}

// A name that is not UTF-8 keeps its bytes in every form, and z and j rows
// stand apart by their ends.
TEST(ListingForScripts, ANameThatIsNotUtf8InEachForm) {
  TempDir dir;
  const std::string name = "caf\xE9 \xFF.nes";
  dir.write("sub/" + name, plainGame());
  dir.write("sub/ok.nes", plainGame());

  QuarvoRun lines(dir.path());
  EXPECT_EQ(0, lines.run({"-l", "sub/*.nes"}));
  EXPECT_EQ((std::vector<std::string>{"sub/" + name, "sub/ok.nes"}), pathsOf(lines.output()));

  QuarvoRun nul(dir.path());
  EXPECT_EQ(0, nul.run({"-l:z", "sub/*.nes"}));
  EXPECT_EQ(std::string::npos, nul.output().find('\n')) << nul.output();
  EXPECT_EQ(2, std::count(nul.output().begin(), nul.output().end(), '\0'));
  EXPECT_EQ(nul.output().back(), '\0');
  EXPECT_EQ((std::vector<std::string>{"sub/" + name, "sub/ok.nes"}), pathsOf(nul.output(), '\0'));
  std::string asLines = nul.output();
  std::replace(asLines.begin(), asLines.end(), '\0', '\n');
  EXPECT_EQ(lines.output(), asLines) << "the same rows, other ends";

  QuarvoRun json(dir.path());
  EXPECT_EQ(0, json.run({"-l:j", "sub/*.nes"}));
  std::vector<nlohmann::json> rows;
  std::size_t at = 0;
  for (std::size_t end; (end = json.output().find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(nlohmann::json::parse(json.output().substr(at, end - at)));
  }
  ASSERT_EQ(2u, rows.size()) << json.output();
  EXPECT_EQ(at, json.output().size()) << "every row ends with a line end";
  const nlohmann::json& odd = rows[0];
  EXPECT_EQ("sub/caf\xEF\xBF\xBD \xEF\xBF\xBD.nes", odd["path"].get<std::string>()) << "U+FFFD for the stray byte";
  std::string bytes;
  const std::string hex = odd["path_bytes"].get<std::string>();
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  EXPECT_EQ("sub/" + name, bytes);
  EXPECT_EQ("sub/ok.nes", rows[1]["path"]);
  EXPECT_FALSE(rows[1].contains("path_bytes")) << "a UTF-8 path needs no bytes of its own";
}

TEST(ListingForScripts, JsonRowsCarryTheHeaderSizesSumsStatesAndGame) {
  TempDir dir;
  const Bytes image = makeNes2Image({.prg = 2, .chr = 1, .mapper = 4, .submapper = 1, .byte6Flags = 0x03});
  dir.write("Game (World).nes", image);
  dir.write("Other.nes", concat({image, Bytes(5, 0xEE)}));
  const Bytes afterHeader = slice(image, 16, image.size() - 16);
  dir.writeText("nes.xml", logiqxDat({{"Game (World)", "Game (World).unh", afterHeader, "verified"}}));
  QuarvoRun run(dir.path());
  run.useDatabase((dir / "nes.xml").string());
  EXPECT_EQ(1, run.run({"-l:j", "*.nes"}));
  ASSERT_FALSE(run.output().empty());
  ASSERT_EQ('\n', run.output().back());
  ASSERT_EQ(2, std::count(run.output().begin(), run.output().end(), '\n'));
  const std::size_t cut = run.output().find('\n');
  const nlohmann::json row = nlohmann::json::parse(run.output().substr(0, cut));
  const nlohmann::json other = nlohmann::json::parse(run.output().substr(cut + 1));
  const Sums sums = sumsOf(image, 16, 32768 + 8192);
  EXPECT_EQ("Game (World).nes", row["path"]);
  EXPECT_EQ("NES2", row["format"]);
  EXPECT_EQ(4, row["mapper"]);
  EXPECT_EQ(1, row["submapper"]);
  EXPECT_EQ("V", row["mirroring"]);
  EXPECT_EQ(true, row["battery"]);
  EXPECT_EQ(false, row["trainer"]);
  EXPECT_EQ(32768, row["prg_bytes"]);
  EXPECT_EQ(8192, row["chr_bytes"]);
  EXPECT_EQ(image.size(), row["file_bytes"].get<std::size_t>());
  EXPECT_EQ(2, row["header"]["prg_size_field"]);
  EXPECT_EQ(1, row["header"]["submapper"]);
  EXPECT_TRUE(row["header"].contains("timing")) << row.dump();
  EXPECT_TRUE(row["header"].contains("chr_nvram_shift")) << row.dump();
  EXPECT_EQ(32u, row["header_bytes"].get<std::string>().size());
  EXPECT_EQ(sums.crc, row["prg_chr"]["crc32"]);
  EXPECT_EQ(sums.sha1, row["prg_chr"]["sha1"]);
  EXPECT_EQ(sums.crc, row["rom"]["crc32"]);
  EXPECT_EQ(sums.sha1, row["rom"]["sha1"]);
  EXPECT_TRUE(row["state"] == "ok" || row["state"] == "verified") << row.dump();
  EXPECT_EQ(nlohmann::json::array({row["state"]}), row["states"]);

  EXPECT_EQ("Game (World)", row["game"]);
  EXPECT_EQ("Logiqx DAT", row["database"]);

  // The image with a footer: the database knows the game before it.
  EXPECT_EQ(nlohmann::json::array({"ok", "footer:5"}), other["states"]);
  EXPECT_EQ("Game (World)", other["game"]);
  EXPECT_EQ(image.size() + 5, other["file_bytes"].get<std::size_t>());
  EXPECT_EQ(sumsOf(concat({image, Bytes(5, 0xEE)}), 16, image.size() - 16 + 5).crc, other["rom"]["crc32"]);
  EXPECT_EQ(sumsOf(concat({image, Bytes(5, 0xEE)}), 16, image.size() - 16 + 5).sha1, other["rom"]["sha1"]);
  EXPECT_EQ("", run.errors());
}

// The game's name and the database's kind, when a database knows the image.
TEST(ListingForScripts, JsonRowsNameTheGameTheDatabaseKnows) {
  const InesHeader header = decodeHeader(HeaderBytes{'N', 'E', 'S', 0x1A, 2, 1}, 16 + 32768 + 8192);
  ListedImage image{header, 40976, "ok", "g.nes", {}, {}, "nes20db", "Game (World)", true};
  const nlohmann::json known = nlohmann::json::parse(listingJson(image));
  EXPECT_EQ("Game (World)", known["game"]);
  EXPECT_EQ("nes20db", known["database"]);
  EXPECT_TRUE(listingLine(image).ends_with(" ok \"Game (World)\" g.nes")) << listingLine(image);
  image.game.reset();
  image.database.clear();
  const nlohmann::json unnamed = nlohmann::json::parse(listingJson(image));
  EXPECT_FALSE(unnamed.contains("game")) << unnamed.dump();
  EXPECT_FALSE(unnamed.contains("database")) << unnamed.dump();
  EXPECT_EQ(nlohmann::json::array({"ok"}), unnamed["states"]);
  EXPECT_TRUE(listingLine(image).ends_with(" ok - g.nes")) << listingLine(image);
}

TEST(ListingForScripts, MessagesGoToStandardErrorOneLineEachNamingTheFile) {
  TempDir dir;
  dir.write("roms/good.nes", plainGame());
  dir.writeText("roms/bad.nes", "not an image");
  QuarvoRun walk(dir.path());
  EXPECT_EQ(1, walk.run({"-l", "roms/*.nes"}));
  EXPECT_EQ("roms/bad.nes: No valid header found!\n", walk.errors());
  EXPECT_EQ((std::vector<std::string>{"roms/good.nes"}), pathsOf(walk.output()));

  QuarvoRun missing(dir.path());
  EXPECT_EQ(1, missing.run({"-l", "roms/gone.nes"}));
  EXPECT_EQ("", missing.output());
  ASSERT_TRUE(missing.errors().ends_with(": File not found!\n")) << missing.errors();
  EXPECT_EQ(1, std::count(missing.errors().begin(), missing.errors().end(), '\n'));
  EXPECT_TRUE(contains(lowerCase(missing.errors()), "roms/gone.nes")) << missing.errors();

  QuarvoRun noFolder(dir.path());
  EXPECT_EQ(1, noFolder.run({"-l", "none*/*.nes"}));
  EXPECT_EQ("", noFolder.output());
  EXPECT_TRUE(noFolder.errors().ends_with(": Path not found!\n")) << noFolder.errors();
}

// 0 when every image is ok; 1 when one is not, or when nothing matched; 2
// when a database that was to be read could not be, whatever the rows say
// (they are then the checks' own).
TEST(ListingForScripts, TheThreeExitStatuses) {
  TempDir dir;
  const Bytes image = plainGame();
  dir.write("a.nes", image);
  dir.write("b.nes", concat({image, Bytes(3, 0xEE)}));
  dir.write("folder.xml/x", Bytes{1});
  dir.writeText("damaged.xml", "<database><game></database>");
  // A database that calls a.nes mapper 1: its state is then "database".
  dir.writeText("good.xml", database(game(imageKey(slice(image, 16, image.size() - 16)),
                                          "<board mapper=\"1\"><prg size=\"32k\"/><chr size=\"8k\"/></board>")));
  const std::string aRow = "ok a.nes\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string database;  // "" for none
    int status;
    std::string rowPiece;  // in the output
    std::string errorPiece;  // in the errors ("" for none at all)
  } cases[] = {
      {"every image ok", {"-l", "a*.nes"}, "", 0, aRow, ""},
      {"one with a footer", {"-l", "*.nes"}, "", 1, " footer:3 b.nes\n", ""},
      {"a wildcard that matches nothing", {"-l", "z*.nes"}, "", 1, "", ": File not found!\n"},
      {"a database that knows otherwise", {"-l", "a.nes"}, "good.xml", 1, " database a.nes\n", ""},
      {"a missing database", {"-l", "a.nes"}, "missing.xml", 2, aRow, "missing.xml: No such file or directory\n"},
      {"a folder for a database", {"-l", "a.nes"}, "folder.xml", 2, aRow, "folder.xml: Is a directory\n"},
      {"a damaged database", {"-l", "a.nes"}, "damaged.xml", 2, aRow, "damaged.xml: line 1: "},
      {"a damaged one beside a good one", {"-l", "a.nes"}, "damaged.xml:good.xml", 2, " database a.nes\n",
       "damaged.xml: line 1: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QuarvoRun run(dir.path());
    if (!c.database.empty()) {
      std::string paths;
      for (std::size_t at = 0; at <= c.database.size();) {
        const std::size_t end = std::min(c.database.find(':', at), c.database.size());
        paths += (paths.empty() ? "" : ":") + (dir / c.database.substr(at, end - at)).string();
        at = end + 1;
      }
      run.useDatabase(paths);
    }
    EXPECT_EQ(c.status, run.run(c.arguments));
    EXPECT_TRUE(contains(run.output(), c.rowPiece)) << run.output();
    if (c.errorPiece.empty()) {
      EXPECT_EQ("", run.errors());
    } else {
      EXPECT_TRUE(contains(run.errors(), c.errorPiece)) << run.errors();
      EXPECT_EQ(1, std::count(run.errors().begin(), run.errors().end(), '\n')) << run.errors();
    }
    EXPECT_EQ("", run.screenText()) << "nothing on the screen";
  }
}

// The real program with its output into a pipe whose reader takes one row
// and goes: it ends at once, by SIGPIPE, having read a few of the 2,000
// images, and leaves no working file behind.
TEST(ListingForScripts, AClosedPipeEndsTheRunAtOnceBySigpipe) {
  TempDir dir;
  const Bytes image = plainGame();
  for (int i = 0; i < 2000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Game %05d.nes", i);
    dir.write(name, image);
  }
  int out[2];
  ASSERT_EQ(0, ::pipe(out));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
    ::execl(QUARVO_BINARY, "quarvo", "-l", "Game 0*", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  ::close(out[1]);
  std::string first;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') first.push_back(c);
  EXPECT_TRUE(first.ends_with(" ok Game 00000.nes")) << first;
  ::close(out[0]);
  siginfo_t info{};
  ASSERT_EQ(0, ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT));
  // How many reads the program made: far fewer than one per image.
  std::ifstream io("/proc/" + std::to_string(child) + "/io");
  std::string key;
  long long reads = -1;
  while (io >> key) {
    if (key == "syscr:") io >> reads;
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(SIGPIPE, WTERMSIG(status));
  if (reads >= 0) {
    EXPECT_LT(reads, 500) << "read calls";
  }
  for (const std::string& name : dir.names()) EXPECT_FALSE(name.starts_with("~QUARVO")) << name;
}

// Any command whose transcript goes into a pipe nobody reads: the check of
// an image with junk, its question to be answered "y", ends by SIGPIPE at
// its first output, before anything is written; the image and its folder
// stay as they were.
TEST(ListingForScripts, ACheckIntoAClosedPipeEndsBeforeItWritesAnything) {
  TempDir dir;
  const Bytes junk = ImageBuilder().pages(2, 1).reserved({'J', 'U', 'N', 'K', 0, 0, 0, 0}).build();
  dir.write("GAME.NES", junk);
  int out[2];
  int in[2];
  ASSERT_EQ(0, ::pipe(out));
  ASSERT_EQ(0, ::pipe(in));
  ::close(out[0]);  // the reader is gone before the program starts
  ASSERT_EQ(1, ::write(in[1], "y", 1));
  ::close(in[1]);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(in[0], STDIN_FILENO);
    ::close(out[1]);
    ::close(in[0]);
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
    ::execl(QUARVO_BINARY, "quarvo", "-c:e", "game", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  ::close(out[1]);
  ::close(in[0]);
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(SIGPIPE, WTERMSIG(status));
  EXPECT_EQ(junk, dir.read("GAME.NES"));
  EXPECT_EQ((std::vector<std::string>{"GAME.NES"}), dir.names());
}

}  // namespace
}  // namespace quarvo::testing

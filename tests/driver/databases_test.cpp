// The databases a run reads: "--databases" through the real program, and a
// run whose databases include damaged files of each kind (one line each,
// and the run goes on with the rest).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gamedb/database_fixture.h"
#include "support/byte_pieces.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {
namespace {

// Checks how databases are found, listed and reported when damaged. The listing tests start the
// real program through a shell and compare its exit status and printed lines, while the last test
// goes through QuarvoRun and looks at what a game image gets from the databases. Fixtures supplies
// one intact text per format, and cutInHalf turns the same texts into damaged ones, so a good and
// a bad file differ only by the cut.
struct BinaryRun {
  int status = -1;
  std::string output;
};

// The real program with `--databases` and this environment before it.
BinaryRun listDatabases(const std::string& environment) {
  BinaryRun run;
  // Both variables are unset first, so a setting of the caller's cannot leak in; the assignments
  // in environment come later and win. The text reaches the shell unquoted, so values with blanks
  // need their own quotes. A hang ends after 10 seconds as a failed status, and input from
  // /dev/null keeps the program from waiting for keys.
  const std::string command =
      "env -u QUARVO_DATABASE -u XDG_DATA_HOME " + environment + " timeout 10 '" + QUARVO_BINARY + "' --databases </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  // Closed only after the output is read to its end, since a program still writing could otherwise
  // be cut off. The result is a wait status and must be decoded.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// One good game in each kind's own form, and each kind damaged.
struct Fixtures {
  Fixtures() {
    Nes20dbGame game;
    game.prg = patternBytes(16384, 1);
    // The same game twice is still expected to list as 2 entries.
    nes20dbText = nes20db(nes20dbGame(game) + nes20dbGame(game));
    const std::vector<DatRomFixture> roms = {{"G (World)", "G (World).nes", patternBytes(100, 2), "verified"},
                                             {"G (World)", "G (World).unh", patternBytes(84, 3), ""}};
    logiqxText = logiqxDat(roms);
    clrmameproText = clrmameproDat(roms, false, "20260102-030405");
    nstText = database(game_(imageKey(patternBytes(24576, 4))));
  }
  // Inside the constructor the local variable game hides the function of that name, so the call to
  // it stands here.
  static std::string game_(const ImageKey& key) { return game(key, "<board mapper=\"1\"/>"); }
  std::string nes20dbText;
  std::string logiqxText;
  std::string clrmameproText;
  std::string nstText;
};

// Odd sizes round down: 101 bytes keep the first 50. The line numbers expected in the error
// messages depend on where this cut falls, so a change to the fixture texts can move them.
std::string cutInHalf(const std::string& text) { return text.substr(0, text.size() / 2); }

TEST(Databases, ListsEachDatabaseWithItsKindEditionAndEntries) {
  const Fixtures f;
  TempDir dir;
  dir.writeText("nes20db.xml", f.nes20dbText);
  dir.writeText("nes.xml", f.logiqxText);
  dir.writeText("nes.dat", f.clrmameproText);
  dir.writeText("NstDatabase.xml", f.nstText);
  const std::string d = dir.path().string() + "/";
  const BinaryRun run =
      listDatabases("QUARVO_DATABASE='" + d + "nes20db.xml:" + d + "nes.xml:" + d + "nes.dat:" + d + "NstDatabase.xml'");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(run.output, d + "nes20db.xml: nes20db, date 2020-09-27, 2 entries\n" + d +
                            "nes.xml: Logiqx DAT, version 20260101-000000, 2 entries\n" + d +
                            "nes.dat: clrmamepro DAT, version 20260102-030405, 2 entries\n" + d +
                            "NstDatabase.xml: NstDatabase, version 1.0, 1 entry\n");
}

TEST(Databases, EachDamagedFileIsOneLineAndTheStatusTwo) {
  const Fixtures f;
  TempDir dir;
  // The data directory of the run: every file in it is read, by content.
  dir.writeText("data/quarvo/a-nes20db.xml", cutInHalf(f.nes20dbText));
  dir.writeText("data/quarvo/b-logiqx.xml", cutInHalf(f.logiqxText));
  dir.writeText("data/quarvo/c-text.dat", cutInHalf(f.clrmameproText));
  dir.writeText("data/quarvo/d-nst.xml", cutInHalf(f.nstText));
  dir.writeText("data/quarvo/e-good.xml", f.nstText);
  const std::string d = (dir / "data/quarvo/").string();
  // HOME points nowhere, so only the five files under data/quarvo can show up.
  const BinaryRun run = listDatabases("HOME=/nonexistent XDG_DATA_HOME='" + (dir / "data").string() + "'");
  EXPECT_EQ(2, run.status);
  const std::vector<std::string> lines = {
      d + "e-good.xml: NstDatabase, version 1.0, 1 entry",
      d + "a-nes20db.xml: not read: line 7: unclosed token",
      d + "b-logiqx.xml: not read: line 11: unclosed token",
      d + "c-text.dat: not read: line 10: a \"(\" is not closed",
      d + "d-nst.xml: not read: line 4: unclosed token",
  };
  for (const std::string& line : lines) EXPECT_EQ(1, countLines(run.output, line)) << line << "\n" << run.output;
  // Five newlines for five expected lines rule out extra output; the order is not checked.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), static_cast<long>(lines.size())) << run.output;
}

TEST(Databases, NoneAtAll) {
  const BinaryRun run = listDatabases("QUARVO_DATABASE=");
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(run.output, "no game database\n");
  // Having no database is a success, but one that is named and missing gives status 2.
  const BinaryRun missing = listDatabases("QUARVO_DATABASE=/nonexistent/x.xml");
  EXPECT_EQ(2, missing.status);
  EXPECT_EQ(missing.output, "/nonexistent/x.xml: not read: No such file or directory\n");
}

TEST(Databases, ARunGoesOnWithTheDatabasesThatCouldBeRead) {
  const Fixtures f;
  TempDir dir;
  dir.writeText("a.xml", cutInHalf(f.nes20dbText));
  dir.writeText("b.dat", cutInHalf(f.clrmameproText));
  const Bytes image = ImageBuilder().pages(1, 1).build();
  // The key skips the 16 header bytes: 24592 - 16 = 24576 bytes of PRG and CHR. The entry says
  // mapper 1 where the image says 0, so the correction below shows that this file was used.
  dir.writeText("good.xml", database(game(imageKey(slice(image, 16, image.size() - 16)), "<board mapper=\"1\"><prg size=\"16k\"/><chr size=\"8k\"/></board>")));
  dir.write("GAME.NES", image);
  QuarvoRun run(dir.path());
  // The good file comes last, so both failures must be passed to reach it.
  run.useDatabase((dir / "a.xml").string() + ":" + (dir / "b.dat").string() + ":" + (dir / "good.xml").string());
  EXPECT_EQ(0, run.run({"-i", "game"}));
  const std::string& transcript = run.transcript();
  EXPECT_EQ(1, countLines(transcript, (dir / "a.xml").string() + ": line 7: unclosed token")) << transcript;
  EXPECT_EQ(1, countLines(transcript, (dir / "b.dat").string() + ": line 10: a \"(\" is not closed")) << transcript;
  EXPECT_TRUE(contains(transcript, "mapper 1, PRG 16k, CHR 8k")) << transcript;
  EXPECT_EQ(1, countLines(transcript, "Mapper: 0 -> 1")) << transcript;
}

}  // namespace
}  // namespace quarvo::testing

/*
 * Checks where a run looks for its game databases and what it reports when it opens them. The
 * search takes its environment, file check and directory listing as callables, so most tests
 * describe a machine in a World and compare the paths that come back. The order they pin down is
 * the QUARVO_DATABASE variable, which replaces everything else when set, then the data directory,
 * then the system copy. The opening tests write real files to a scratch directory and check the
 * loaded tables and the exact error lines.
 */
#include "gamedb/database_location.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <set>
#include <string>

#include "gamedb/database_fixture.h"

namespace quarvo {
namespace {

using testing::ScratchDirectory;

// An environment and a file system of the test's own.
struct World {
  // A missing key is an unset variable, and a key with an empty value is one set to nothing. The
  // search treats these differently for QUARVO_DATABASE, so the map must keep them apart.
  std::map<std::string, std::string> variables;
  std::set<std::string> files;

  EnvironmentLookup environment() const {
    // The callables hold a pointer to this World, not a copy. They see later changes to variables
    // and files, and must not outlive it.
    return [this](const char* name) -> std::optional<std::string> {
      auto it = variables.find(name);
      if (it == variables.end()) return std::nullopt;
      return it->second;
    };
  }
  FileExists exists() const {
    // Paths match as exact text with no normalising, so a doubled slash built by the search would
    // count as a missing file.
    return [this](const std::string& path) { return files.count(path) > 0; };
  }
  // The files directly in a directory, from the set of paths.
  ListDirectory list() const {
    return [this](const std::string& directory) {
      std::vector<std::string> names;
      for (const std::string& path : files) {
        const std::size_t slash = path.rfind('/');
        // Comparing everything before the last slash keeps only direct children: for
        // ".../quarvo/sub/deeper.xml" that part is ".../quarvo/sub", which is not the directory
        // asked for.
        if (slash != std::string::npos && path.substr(0, slash) == directory) names.push_back(path.substr(slash + 1));
      }
      // A directory that no path lies in gives an empty list, not an error.
      return names;
    };
  }
  std::vector<std::string> locateAll() const { return locateGameDatabases(environment(), exists(), list()); }
  // The first database a run reads.
  std::optional<std::string> locate() const {
    const std::vector<std::string> paths = locateAll();
    if (paths.empty()) return std::nullopt;
    return paths.front();
  }
};

constexpr const char* kSystemFile = "/usr/share/nestopia/NstDatabase.xml";

// The named path is deliberately absent from files. It is returned unchecked, so a mistyped name
// fails when it is opened instead of quietly giving way to another database.
TEST(DatabaseLocation, VariableNamesTheFileEvenWhenItIsMissing) {
  World world;
  world.variables = {{"QUARVO_DATABASE", "/data/my.xml"}, {"HOME", "/home/u"}};
  world.files = {"/home/u/.local/share/quarvo/NstDatabase.xml", kSystemFile};
  EXPECT_EQ(world.locate(), "/data/my.xml");
}

// Both fallback copies exist here, so the empty result can come only from the variable, which is
// how a user turns databases off.
TEST(DatabaseLocation, VariableSetAndEmptyMeansNone) {
  World world;
  world.variables = {{"QUARVO_DATABASE", ""}, {"HOME", "/home/u"}};
  world.files = {"/home/u/.local/share/quarvo/NstDatabase.xml", kSystemFile};
  EXPECT_EQ(world.locate(), std::nullopt);
}

TEST(DatabaseLocation, DataHomeCopyWhenItExists) {
  World world;
  world.variables = {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
  world.files = {"/xdg/quarvo/NstDatabase.xml", "/home/u/.local/share/quarvo/NstDatabase.xml", kSystemFile};
  EXPECT_EQ(world.locate(), "/xdg/quarvo/NstDatabase.xml");

  // With the trailing slash the joined path must still have a single separator, since World would
  // not find "/xdg//quarvo/NstDatabase.xml".
  world.variables["XDG_DATA_HOME"] = "/xdg/";
  EXPECT_EQ(world.locate(), "/xdg/quarvo/NstDatabase.xml");
}

TEST(DatabaseLocation, DataHomeDefaultsToHomeLocalShare) {
  World world;
  world.variables = {{"HOME", "/home/u"}};
  world.files = {"/home/u/.local/share/quarvo/NstDatabase.xml", kSystemFile};
  EXPECT_EQ(world.locate(), "/home/u/.local/share/quarvo/NstDatabase.xml");

  world.variables["XDG_DATA_HOME"] = "";  // empty: as if unset
  EXPECT_EQ(world.locate(), "/home/u/.local/share/quarvo/NstDatabase.xml");

  world.variables["XDG_DATA_HOME"] = "relative/dir";  // not absolute: ignored
  // The relative path does exist in this World, so the expectation fails if the search ever starts
  // to accept it.
  world.files.insert("relative/dir/quarvo/NstDatabase.xml");
  EXPECT_EQ(world.locate(), "/home/u/.local/share/quarvo/NstDatabase.xml");
}

TEST(DatabaseLocation, DataHomeWithoutTheFileFallsToTheSystemCopy) {
  World world;
  world.variables = {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
  // Set XDG_DATA_HOME replaces the default; a copy under HOME is not looked at.
  world.files = {"/home/u/.local/share/quarvo/NstDatabase.xml", kSystemFile};
  EXPECT_EQ(world.locate(), kSystemFile);
}

TEST(DatabaseLocation, NoHomeAtAllStillFindsTheSystemCopy) {
  World world;
  world.files = {kSystemFile};
  EXPECT_EQ(world.locate(), kSystemFile);
  // An empty HOME counts as no home, and the search goes on to the system copy.
  world.variables = {{"HOME", ""}};
  EXPECT_EQ(world.locate(), kSystemFile);
}

TEST(DatabaseLocation, NothingFoundIsNone) {
  World world;
  world.variables = {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
  EXPECT_EQ(world.locate(), std::nullopt);
}

TEST(DatabaseLocation, OpeningNoDatabaseIsNoError) {
  World world;
  world.variables = {{"QUARVO_DATABASE", ""}};
  // Having no database and failing to read one both leave loaded() false; only the error text
  // tells them apart, and it is empty here.
  const DatabaseLoad load = openGameDatabase(world.environment(), world.exists());
  EXPECT_FALSE(load.loaded());
  EXPECT_EQ(load.error, "");
}

TEST(DatabaseLocation, OpeningANamedDatabase) {
  ScratchDirectory scratch;
  const std::string good = scratch.write("data/quarvo/NstDatabase.xml", testing::database(""));
  World world;
  world.variables = {{"XDG_DATA_HOME", (scratch.path() / "data").string()}};
  const DatabaseLoad found = openGameDatabase(world.environment());  // the real file system
  ASSERT_TRUE(found.loaded()) << found.error;
  // A well-formed database without games is loaded with size 0, which differs from not being
  // loaded at all.
  EXPECT_EQ(found.database->size(), 0u);

  const std::string missing = (scratch.path() / "nowhere.xml").string();
  // Assigning the whole map also drops XDG_DATA_HOME, so the good file written above is no longer
  // reachable.
  world.variables = {{"QUARVO_DATABASE", missing}};
  const DatabaseLoad failed = openGameDatabase(world.environment());
  EXPECT_FALSE(failed.loaded());
  EXPECT_EQ(failed.error, missing + ": No such file or directory");

  const std::string bad = scratch.write("bad.xml", "<database>\n<game>\n</database>\n");
  world.variables = {{"QUARVO_DATABASE", bad}};
  EXPECT_EQ(openGameDatabase(world.environment()).error, bad + ": line 3: mismatched tag");
}

TEST(DatabaseLocation, EveryFileOfTheDataDirectoryThenTheSystemCopy) {
  World world;
  world.variables = {{"HOME", "/home/u"}};
  world.files = {"/home/u/.local/share/quarvo/nes20db.xml", "/home/u/.local/share/quarvo/No-Intro NES.dat",
                 "/home/u/.local/share/quarvo/.hidden", "/home/u/.local/share/quarvo/sub/deeper.xml",
                 "/home/u/.local/share/other.xml", kSystemFile};
  // Names are in byte order, so upper-case "No-Intro" precedes "nes20db", and the system copy
  // comes last. The hidden file, the subdirectory's file and the one beside the directory are left
  // out.
  EXPECT_EQ(world.locateAll(), (std::vector<std::string>{"/home/u/.local/share/quarvo/No-Intro NES.dat",
                                                          "/home/u/.local/share/quarvo/nes20db.xml", kSystemFile}));
  world.files.erase(kSystemFile);
  EXPECT_EQ(world.locateAll().size(), 2u);
}

TEST(DatabaseLocation, VariableNamesAListSeparatedByColons) {
  World world;
  // The doubled colon and the trailing one make empty parts, which are dropped. The missing file
  // stays in the list, and neither the home copy nor the system copy is added.
  world.variables = {{"QUARVO_DATABASE", "/a/nes20db.xml:/b/x.dat::/c/missing.xml:"}, {"HOME", "/home/u"}};
  world.files = {"/home/u/.local/share/quarvo/NstDatabase.xml", kSystemFile};
  EXPECT_EQ(world.locateAll(), (std::vector<std::string>{"/a/nes20db.xml", "/b/x.dat", "/c/missing.xml"}));
}

TEST(DatabaseLocation, OpeningSeveralOfEveryKind) {
  ScratchDirectory scratch;
  const std::string dir = (scratch.path() / "data" / "quarvo").string();
  // The number prefixes fix the reading order, which the kinds array below relies on.
  scratch.write("data/quarvo/1-nst.xml", testing::database(""));
  scratch.write("data/quarvo/2-nes20db.xml", testing::nes20db(""));
  scratch.write("data/quarvo/3-logiqx.dat", testing::logiqxDat({}));
  scratch.write("data/quarvo/4-text.dat", testing::clrmameproDat({}));
  scratch.write("data/quarvo/5-README", "Put databases here.\n");
  World world;
  world.variables = {{"XDG_DATA_HOME", (scratch.path() / "data").string()}};
  // The file check answers no to everything, which keeps a system copy on the host from adding a
  // fifth table; the files in the scratch directory are still found through the real directory
  // listing.
  const DatabaseSet set = openGameDatabases(world.environment(), [](const std::string&) { return false; });
  ASSERT_EQ(set.databases().size(), 4u);
  const DatabaseKind kinds[] = {DatabaseKind::kNstDatabase, DatabaseKind::kNes20db, DatabaseKind::kLogiqxDat,
                                DatabaseKind::kClrmameproDat};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(set.databases()[i].table->kind(), kinds[i]);
  ASSERT_EQ(set.failures().size(), 1u);
  // One unreadable file does not stop the others: it becomes a failure with its path and reason
  // while the four tables stay usable.
  EXPECT_EQ(set.failures()[0].line, dir + "/5-README: line 1: not a game database (it begins with \"Put\")");

  // As one database for the commands: loaded, with the failure's line.
  const DatabaseLoad load = openGameDatabase(world.environment(), [](const std::string&) { return false; });
  // A load can be successful and carry an error at once, so callers cannot take a non-empty error
  // to mean there is no database.
  ASSERT_TRUE(load.loaded());
  EXPECT_EQ(load.error, set.failures()[0].line);
}

TEST(DatabaseLocation, HostFileExists) {
  ScratchDirectory scratch;
  const std::string file = scratch.write("here.xml", "x");
  EXPECT_TRUE(hostFileExists(file));
  EXPECT_FALSE(hostFileExists((scratch.path() / "not-here.xml").string()));
}

TEST(DatabaseLocation, ProcessEnvironmentTellsUnsetFromEmpty) {
  // PATH is set in any test run; a name made up here is not.
  EXPECT_TRUE(processEnvironment("PATH").has_value());
  EXPECT_FALSE(processEnvironment("QUARVO_TEST_SURELY_UNSET_VARIABLE").has_value());
}

}  // namespace
}  // namespace quarvo

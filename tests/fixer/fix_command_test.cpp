// The fix (-f), its dry run (-f:n), its log and its undo (-u) through the
// whole program, on a set of about fifty images of every kind a collector
// brings, against a game database in NstDatabase's form.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "fixer/fix_fixtures.h"
#include "support/hooked_file_system.h"
#include "support/unprivileged.h"

namespace quarvo::testing {
namespace {

// Runs the program in temporary directories and compares its exit status, its printed lines and
// the bytes left on disk with expectations the fixtures build. Most tests go through runIn, which
// starts a new run and returns its results as a Ran; the tests of progress, signals and the log's
// place set up QuarvoRun themselves. Runs within a test share nothing but the directory, so a
// later fix or undo sees what the earlier one left there, and their order matters. The tests
// expect status 0 when all ends well, 1 when an image is unknown, failed or skipped, and 2 when no
// database or log can be read.
struct Ran {
  int status = -1;
  std::vector<std::string> lines;   // what it wrote to standard output, in order
  std::vector<std::string> errors;  // and to standard error
};

// A final newline adds no empty entry and a missing one goes unnoticed: "a\nb\n" and "a\nb" both
// give two lines. Blank lines in between are kept, and empty text gives an empty vector.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Takes a copy, so the caller's lines keep the order they were printed in and can still be
// compared in that order.
std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A run in the directory with its db.xml (and nes20db.xml when there is one),
// on the date the clock is set to.
Ran runIn(const TempDir& dir, const std::vector<std::string>& arguments, bool withDatabase = true) {
  QuarvoRun run(dir.path());
  if (withDatabase) {
    // Without this call the run knows no database, even with db.xml lying in the directory; the
    // test for status 2 relies on that.
    run.useDatabase(dir.exists("nes20db.xml") ? FixtureSet::databasesIn(dir) : (dir / "db.xml").string());
  }
  run.clock().setDate(2024, 5, 4);
  // 48130 seconds after midnight, 13:22:10, the time expected in front of every log line of these
  // runs.
  run.clock().set(13 * 3600 + 22 * 60 + 10);
  const int status = run.run(arguments);
  return {status, linesOf(run.output()), linesOf(run.errors())};
}

// Every file of the directory with its bytes.
std::map<std::string, Bytes> filesOf(const TempDir& dir) {
  // Keyed by name, so comparing two of these maps finds added, removed and changed files alike,
  // but not changed permissions or times.
  std::map<std::string, Bytes> files;
  for (const std::string& name : dir.names()) files[name] = dir.read(name);
  return files;
}

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(FixCommand, ADryRunPrintsEveryImagesLineAndChangesNothing) {
  TempDir dir;
  const FixtureSet set = collectorsSet();
  ASSERT_GE(set.images.size(), 50u);
  set.writeTo(dir);
  // Taken after writeTo, so the databases are covered by the comparison as well as the images.
  const auto before = filesOf(dir);
  const Ran ran = runIn(dir, {"-f:n", "*.nes"});
  // Five images are in neither database, unknown-0 to unknown-3 and notes.nes, and they alone
  // raise the status to 1.
  EXPECT_EQ(1, ran.status) << "some images are unknown";
  EXPECT_EQ(set.sortedLines(), sorted(ran.lines));
  EXPECT_EQ(before, filesOf(dir)) << "not a byte changed, no backup, no log";
}

TEST(FixCommand, FixesTheSetAsTheDatabaseSaysAndPrintsWhatTheDryRunPrinted) {
  TempDir dir;
  const FixtureSet set = collectorsSet();
  set.writeTo(dir);
  const Ran dry = runIn(dir, {"-f:n", "*.nes"});
  const Ran fixed = runIn(dir, {"-f", "*.nes"});
  EXPECT_EQ(1, fixed.status);
  // Compared unsorted on purpose. It also shows that the dry run left the images alone, since an
  // image already fixed would now print "ok".
  EXPECT_EQ(dry.lines, fixed.lines) << "the same lines in the same order";
  std::vector<std::string> expectedNames = {"db.xml", "nes20db.xml", "quarvo-fix.log"};
  std::vector<std::string> fixedLines;
  for (const SetImage& image : set.images) {
    SCOPED_TRACE(image.name);
    // For images that are ok or unknown, after equals before, so this also checks that they were
    // left as they were.
    EXPECT_EQ(image.after, dir.read(image.name));
    expectedNames.push_back(image.name);
    if (image.backup) {
      EXPECT_EQ(image.before, dir.read(image.backupName())) << "the old file is the backup";
      expectedNames.push_back(image.backupName());
    }
    // A log line is the time stamp and then the printed line, unchanged. Images that are ok or
    // unknown leave no trace in the log.
    if (image.line.starts_with("fixed ")) fixedLines.push_back("2024-05-04 13:22:10 " + image.line);
  }
  // Compares the complete listing, so a stray file fails the test. names() has to return the same
  // byte order as std::sort, with capitals such as FOOTER-0.BAK before small letters.
  EXPECT_EQ(sorted(expectedNames), dir.names()) << "no working file is left";
  EXPECT_EQ(sorted(fixedLines), sorted(linesOf(textOf(dir.read("quarvo-fix.log")))))
      << "one line in the log for every fixed image";

  // The backups end in .BAK, so the pattern does not pick them up; every image must now be either
  // right or unknown.
  const Ran again = runIn(dir, {"-f", "*.nes"});
  for (const std::string& line : again.lines) {
    EXPECT_TRUE(line.starts_with("ok ") || line.starts_with("unknown ")) << line;
  }
  EXPECT_EQ(sorted(fixedLines), sorted(linesOf(textOf(dir.read("quarvo-fix.log"))))) << "nothing more to log";
}

TEST(FixCommand, WithoutBackupsTheFilesWrittenAnewLeaveNone) {
  TempDir dir;
  const FixtureSet set = collectorsSet();
  set.writeTo(dir);
  const Ran ran = runIn(dir, {"-f:b", "*.nes"});
  for (const SetImage& image : set.images) {
    SCOPED_TRACE(image.name);
    EXPECT_EQ(image.after, dir.read(image.name));
    EXPECT_FALSE(dir.exists(image.backupName()));
    // Images that get only a new header have no backup in either mode, so their line stays the
    // same. Those written anew get the note at the end, after ", cut 16384 bytes" for
    // footer-0.nes.
    const std::string expected = image.backup ? image.line + ", no backup" : image.line;
    // A count of exactly one catches a line printed twice as well as one that is missing.
    EXPECT_EQ(1, std::count(ran.lines.begin(), ran.lines.end(), expected)) << expected;
  }
}

TEST(FixCommand, ExitStatusZeroWhenEveryImageEndsOkOrFixedAndTwoWithoutADatabase) {
  TempDir dir;
  const Game game{.seed = 3, .mapper = 4, .vertical = true};
  dir.writeText("db.xml", nstDatabase(nstEntry(game)));
  // The game is vertical, so flipping bit 0 of byte 6 clears a bit that should be set. Both files
  // hold the same game: one ends fixed, the other ok.
  dir.write("a.nes", rightImage(game).flipBits(6, 0x01).build());
  dir.write("b.nes", rightImage(game).build());
  const Ran fixed = runIn(dir, {"-f", "*.nes"});
  EXPECT_EQ(0, fixed.status);
  EXPECT_EQ(2u, fixed.lines.size());

  // The mapper is wrong again, so bytes that stay the same prove that nothing was fixed, not that
  // nothing needed fixing.
  const Bytes wrong = rightImage(game).mapper(5).build();
  dir.write("a.nes", wrong);
  const Ran none = runIn(dir, {"-f", "*.nes"}, false);
  EXPECT_EQ(2, none.status);
  EXPECT_EQ(std::vector<std::string>{"No game database could be read, so nothing can be fixed."}, none.errors);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_EQ(wrong, dir.read("a.nes"));

  // The game element is not closed, so this is not well-formed XML and the file cannot be used
  // although it exists.
  dir.writeText("db.xml", "<database><game></database>");
  const Ran broken = runIn(dir, {"-f", "a"});
  EXPECT_EQ(2, broken.status);
  ASSERT_EQ(2u, broken.errors.size());
  EXPECT_TRUE(broken.errors[0].find("db.xml") != std::string::npos) << "the database is named: " << broken.errors[0];
  EXPECT_TRUE(broken.lines.empty());
  EXPECT_EQ(wrong, dir.read("a.nes"));
}

TEST(FixCommand, OneImageByItsNameAndThoseThatCannotBeFixed) {
  TempDir dir;
  const Game game{.seed = 3, .mapper = 4, .vertical = true};
  dir.writeText("db.xml", nstDatabase(nstEntry(game)));
  const Bytes right = rightImage(game).build();
  // The three extra bytes force a rewrite of the whole file. A header fix alone would not bring
  // the backup name or the working name into play.
  const Bytes footer = concat({right, Bytes{1, 2, 3}});
  const Bytes wrong = rightImage(game).mapper(1).build();
  dir.write("Game One.nes", wrong);
  dir.write("save.bak", footer);
  dir.write("~quarvo.$$$", footer);
  // The cases share one directory and run in this order. The third must leave save.bak untouched
  // for the last one, which succeeds because -f:b needs no SAVE.BAK. That last rebuild also meets
  // the ~quarvo.$$$ file still lying there.
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"-f", "game one"}, fixedLine("Game One.nes", wrong, right)},
      {{"-f", "missing"}, "failed MISSING.NES: not found"},
      {{"-f", "save.bak"}, "failed save.bak: SAVE.BAK would be its own backup, so it was not rewritten."},
      {{"-f", "~quarvo.$$$"}, "failed ~quarvo.$$$: ~QUARVO.$$$ is a name the rewrite itself uses, so it was not rewritten."},
      // (A rebuild replaces a working file that a run cut short left behind.)
      {{"-f:b", "save.bak"}, fixedLine("save.bak", footer, right, ", cut 3 bytes, no backup")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const Ran ran = runIn(dir, c.arguments);
    EXPECT_EQ(std::vector<std::string>{c.line}, ran.lines);
    EXPECT_EQ(c.line.starts_with("fixed") ? 0 : 1, ran.status);
  }
}

// Permission bits, as an unprivileged user: a file that cannot be read, and
// a read-only one that needs a fix (one that needs none is ok).
TEST(FixCommand, UnreadableAndReadOnlyFilesFailAndAreLeftAlone) {
  TempDir dir;
  const Game game{.seed = 3, .mapper = 4, .vertical = true};
  const Game other{.seed = 4, .mapper = 1};
  dir.writeText("db.xml", nstDatabase(nstEntry(game) + nstEntry(other)));
  const Bytes right = rightImage(game).build();
  const Bytes wrong = rightImage(game).flipBits(6, 0x01).build();
  const struct {
    const char* name;
    Bytes bytes;
    std::filesystem::perms perms;
    std::string line;
  } files[] = {
      {"fixable.nes", wrong, std::filesystem::perms(0666), fixedLine("fixable.nes", wrong, right)},
      {"readonly.nes", wrong, std::filesystem::perms(0444), "failed readonly.nes: read-only"},
      {"readonly-ok.nes", rightImage(other).build(), std::filesystem::perms(0444), "ok readonly-ok.nes"},
      {"secret.nes", wrong, std::filesystem::perms::none, "failed secret.nes: cannot be read (Permission denied)"},
  };
  std::vector<std::string> expected;
  for (const auto& f : files) {
    dir.write(f.name, f.bytes);
    // Set after the write, because a file of mode 0444 or none could not be filled by an ordinary
    // user. Mode 0666 lets any user fix fixable.nes.
    std::filesystem::permissions(dir / f.name, f.perms);
    expected.push_back(f.line);
  }
  // The dry run has to come first: it leaves fixable.nes wrong, so the same lines are expected
  // again from the real fix.
  for (const char* command : {"-f:n", "-f"}) {
    SCOPED_TRACE(command);
    // Declared outside the block so the result outlives the Unprivileged object, which is gone
    // before the checks start. Root would pass over the permission bits, hence the skip when there
    // is no other user.
    Ran ran;
    {
      Unprivileged user(dir);
      if (!user.available()) GTEST_SKIP() << "no unprivileged user to run as";
      ran = runIn(dir, {command, "*.nes"});
    }
    EXPECT_EQ(1, ran.status);
    EXPECT_EQ(sorted(expected), sorted(ran.lines));
  }
  // Makes the file readable again for the test's own check of its bytes.
  std::filesystem::permissions(dir / "secret.nes", std::filesystem::perms(0644));
  EXPECT_EQ(wrong, dir.read("secret.nes"));
  EXPECT_EQ(wrong, dir.read("readonly.nes"));
  EXPECT_EQ(right, dir.read("fixable.nes"));
  EXPECT_EQ(1u, linesOf(textOf(dir.read("quarvo-fix.log"))).size()) << "only what was fixed is logged";
}

// The progress line of a run: images done of the total, the rate once half
// a second has passed, the image at hand; at the end the whole count.
TEST(FixCommand, TellsItsProgressWhereTheProgressLineGoes) {
  // Keeps each text in order and counts the calls of finish, so a line left open or closed twice
  // shows up.
  struct Recorded final : ProgressLine {
    void show(std::string_view text) override { shown.emplace_back(text); }
    void finish() override { ++finished; }
    std::vector<std::string> shown;
    int finished = 0;
  };
  TempDir dir;
  std::string entries;
  for (int seed = 1; seed <= 3; ++seed) {
    const Game game{.seed = seed, .mapper = 1};
    entries += nstEntry(game);
    dir.write(std::string(1, static_cast<char>('a' + seed - 1)) + ".nes", rightImage(game).build());
  }
  dir.writeText("db.xml", nstDatabase(entries));
  std::filesystem::create_directory(dir / "sub");
  dir.write("sub/d.nes", rightImage({.seed = 1, .mapper = 1}).build());
  dir.write("sub2/e.nes", rightImage({.seed = 2, .mapper = 1}).build());
  // With 0.3 seconds an image, the second image starts at 0.3 seconds, too early for a rate. After
  // two images 0.6 seconds have passed, and 2 / 0.6 = 3.3 is shown as 3; after three it is 3 /
  // 0.9, again 3. "1+" is a total that may still grow, as sub2 has not been counted yet.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
  } cases[] = {
      {{"-f", "*.nes"},
       {"0 of 3 images: a.nes", "1 of 3 images: b.nes", "2 of 3 images, 3 per second: c.nes",
        "3 of 3 images, 3 per second"}},
      {{"-f", "*/*.nes"}, {"0 of 1+ images: sub/d.nes", "1 of 2 images: sub2/e.nes", "2 of 2 images, 3 per second"}},
      {{"-l", "*.nes"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    // New for each case, so texts do not mix, and declared before the run so that it outlives it.
    Recorded line;
    QuarvoRun run(dir.path());
    run.useDatabase((dir / "db.xml").string());
    run.showProgressOn(line);
    // Each image takes 0.3 seconds to open.
    HookedFileSystem slow(run.hostFileSystem(), [&](const FsCall& call) {
      // The hook tells the moments before and after a call apart; taking one of them moves the
      // clock once per open.
      if (call.when == FsCall::When::kAfter && call.operation == "open") run.clock().advance(0.3);
    });
    run.useFileSystem(slow);
    run.run(c.arguments);
    EXPECT_EQ(c.shown, line.shown);
    // A run that shows nothing must not finish the line either.
    EXPECT_EQ(c.shown.empty() ? 0 : 1, line.finished);
  }
}

// The signals that end the program wait while the log takes a line and
// the image its change (16 bytes, or a file written anew and renamed into
// place), so a Ctrl-C never leaves one without the other; while no change
// is under way, they end the run at once.
TEST(FixCommand, SignalsWaitWhileTheLogAndTheImageChange) {
  TempDir dir;
  const Game game{.seed = 3, .mapper = 4, .vertical = true};
  const Game other{.seed = 4, .mapper = 1};
  dir.writeText("db.xml", nstDatabase(nstEntry(game) + nstEntry(other)));
  // One image for each way of changing: a.nes gets its 16 bytes in place, while b.nes has a footer
  // and goes through the working file and a rename.
  dir.write("a.nes", rightImage(game).flipBits(6, 0x01).build());
  dir.write("b.nes", concat({rightImage(other).build(), Bytes{1, 2, 3}}));
  std::vector<std::string> held;
  std::vector<std::string> free;
  QuarvoRun run(dir.path());
  run.useDatabase((dir / "db.xml").string());
  HookedFileSystem watched(run.hostFileSystem(), [&](const FsCall& call) {
    if (call.when != FsCall::When::kBefore) return;
    // With a null set, sigprocmask changes nothing and just reports the current mask. SIGINT
    // stands here for all the signals held back.
    sigset_t now;
    ::sigprocmask(SIG_BLOCK, nullptr, &now);
    (::sigismember(&now, SIGINT) ? held : free).push_back(call.operation + " " + call.path);
  });
  run.useFileSystem(watched);
  EXPECT_EQ(0, run.run({"-f", "*.nes"}));
  const auto has = [](const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  // Each call must be among the held and absent from the free, since the same call could be made
  // twice, once without protection.
  for (const char* call : {"write quarvo-fix.log", "sync quarvo-fix.log", "write a.nes", "close a.nes",
                           "rename ~QUARVO.$$$"}) {
    EXPECT_TRUE(has(held, call)) << call;
    EXPECT_FALSE(has(free, call)) << call;
  }
  // Gives the position of the first such call, or held.size() when there is none; the loop above
  // has already checked that both calls are there.
  const auto at = [&](const std::string& call) { return std::find(held.begin(), held.end(), call) - held.begin(); };
  EXPECT_LT(at("sync quarvo-fix.log"), at("write a.nes")) << "the log is on the disk before the image changes";
  EXPECT_TRUE(has(free, "read a.nes")) << "reading goes on with signals free";
  sigset_t after;
  ::sigprocmask(SIG_BLOCK, nullptr, &after);
  EXPECT_FALSE(::sigismember(&after, SIGINT)) << "nothing is held after the run";
}

TEST(FixLog, EachLineHasTheDateThePathAndBothHeadersAndRunsAppend) {
  TempDir dir;
  const Game game{.seed = 3, .mapper = 4, .vertical = true};
  dir.writeText("db.xml", nstDatabase(nstEntry(game)));
  std::filesystem::create_directory(dir / "logs");
  const Bytes right = rightImage(game).build();
  const Bytes wrong = rightImage(game).flipBits(6, 0x01).build();
  std::filesystem::create_directory(dir / "Roms");
  dir.write("Roms/Mirror, The Game.nes", wrong);
  // The hour is the only thing that differs between runs. The log path is given with a backslash
  // and the folder as "roms", yet the log must land in logs/fixes.txt and name the folder "Roms",
  // as on disk.
  const auto fix = [&](int hour) {
    QuarvoRun run(dir.path());
    run.useDatabase((dir / "db.xml").string());
    run.useFixLog("logs\\fixes.txt");
    run.clock().setDate(2023, 12, 31);
    run.clock().set(hour * 3600 + 5 * 60 + 9);
    return run.run({"-f", "roms/*.nes"});
  };
  EXPECT_EQ(0, fix(23));
  // Spoils the image again, otherwise the second run would find it ok and log nothing.
  dir.write("Roms/Mirror, The Game.nes", wrong);
  EXPECT_EQ(0, fix(9));
  const std::string entry = " fixed Roms/Mirror, The Game.nes: " + hexOf(wrong) + " -> " + hexOf(right);
  // Compares the raw text, final newline included. The second run has the earlier hour, so lines
  // must stay in the order they were written, not sorted by time.
  EXPECT_EQ("2023-12-31 23:05:09" + entry + "\n2023-12-31 09:05:09" + entry + "\n",
            textOf(dir.read("logs/fixes.txt")));
  EXPECT_FALSE(dir.exists("quarvo-fix.log"));
}

TEST(FixUndo, PutsTheWholeSetBackByteForByteBackupsIncluded) {
  TempDir dir;
  const FixtureSet set = collectorsSet();
  set.writeTo(dir);
  const auto before = filesOf(dir);
  ASSERT_EQ(1, runIn(dir, {"-f", "*.nes"}).status);
  const Ran undone = runIn(dir, {"-u"});
  EXPECT_EQ(0, undone.status);
  auto after = filesOf(dir);
  // The undo leaves the log in place, and it was not there before the fix.
  after.erase("quarvo-fix.log");
  EXPECT_EQ(before, after) << "every image as it was, no backup left over";
  std::vector<std::string> expected;
  for (const SetImage& image : set.images) {
    if (!image.line.starts_with("fixed ")) continue;
    // For example "restored footer-0.nes: from FOOTER-0.BAK", but plain "restored mirroring-0.nes"
    // where the header was put back in place.
    expected.push_back("restored " + image.name + (image.backup ? ": from " + image.backupName() : ""));
  }
  EXPECT_EQ(sorted(expected), sorted(undone.lines));

  const Ran twice = runIn(dir, {"-u", "quarvo-fix.log"});
  for (const std::string& line : twice.lines) {
    // The wording is left open for these names, whose backups the first undo used up. Headerless
    // images were written anew too, but must still say "already as before".
    const bool rebuilt = line.find("footer-") != std::string::npos || line.find("overdump-") != std::string::npos;
    if (!rebuilt) {
      EXPECT_TRUE(line.ends_with(": already as before")) << line;
    }
  }
  after = filesOf(dir);
  after.erase("quarvo-fix.log");
  EXPECT_EQ(before, after) << "a second undo changes nothing";
}

TEST(FixUndo, SaysWhichItSkippedAndWhy) {
  const Game game{.seed = 3, .mapper = 4, .vertical = true};
  const Bytes right = rightImage(game).build();
  const Bytes wrong = rightImage(game).flipBits(6, 0x01).build();
  const Bytes footer = concat({wrong, Bytes{1, 2, 3}});
  const struct {
    const char* what;
    Bytes image;
    std::string fix;
    // Runs between the fix and the undo, and may change or remove the image or its backup.
    std::function<void(const TempDir&)> meanwhile;
    std::string line;
    int status;
  } cases[] = {
      {"the header changed since", wrong, "-f", [&](const TempDir& d) { d.write("game.nes", rightImage(game).mapper(9).build()); },
       "skipped game.nes: changed since", 1},
      {"the image is gone", wrong, "-f", [](const TempDir& d) { std::filesystem::remove(d / "game.nes"); },
       "skipped game.nes: gone", 1},
      {"put back by hand", wrong, "-f", [&](const TempDir& d) { d.write("game.nes", wrong); },
       "ok game.nes: already as before", 0},
      {"the backup is gone", footer, "-f", [](const TempDir& d) { std::filesystem::remove(d / "GAME.BAK"); },
       "skipped game.nes: the backup GAME.BAK is gone", 1},
      {"the backup changed", footer, "-f", [&](const TempDir& d) { d.write("GAME.BAK", concat({wrong, Bytes{9}})); },
       "skipped game.nes: the backup GAME.BAK changed since", 1},
      {"no backup was made", footer, "-f:b", [](const TempDir&) {}, "skipped game.nes: no backup was made", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so the log holds one fix and the undo prints one line.
    TempDir dir;
    dir.writeText("db.xml", nstDatabase(nstEntry(game)));
    dir.write("game.nes", c.image);
    ASSERT_EQ(0, runIn(dir, {c.fix, "game"}).status);
    c.meanwhile(dir);
    // Taken after meanwhile, so the comparison covers the undo alone.
    const auto before = filesOf(dir);
    const Ran undone = runIn(dir, {"-u"});
    EXPECT_EQ(std::vector<std::string>{c.line}, undone.lines);
    EXPECT_EQ(c.status, undone.status);
    EXPECT_EQ(before, filesOf(dir)) << "what it skips it leaves alone";
  }
  {
    TempDir dir;
    // This directory has no db.xml either, yet the complaint is about the log: an undo gets by
    // without a database.
    const Ran missing = runIn(dir, {"-u"});
    EXPECT_EQ(2, missing.status);
    ASSERT_EQ(1u, missing.errors.size());
    EXPECT_TRUE(missing.errors[0].starts_with("failed quarvo-fix.log: the log cannot be read")) << missing.errors[0];
    // Just the first line is reported; the blank line and the one starting with # are passed over
    // silently.
    dir.writeText("other.log", "a line of something else\n\n# a comment\n");
    const Ran other = runIn(dir, {"-u", "other.log"});
    EXPECT_EQ(std::vector<std::string>{"skipped line 1 of the log: no fix line"}, other.lines);
    EXPECT_EQ(1, other.status);
  }
}

}  // namespace
}  // namespace quarvo::testing

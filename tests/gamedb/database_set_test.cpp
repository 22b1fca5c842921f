// What the databases of a run know of an image, together: each found by
// the stretches it sums, footers and wrong trainer bits notwithstanding,
// and which database gives the name and which the header.

#include "gamedb/database_set.h"

#include <gtest/gtest.h>

#include <string>

#include "gamedb/database_file.h"
#include "gamedb/database_fixture.h"

namespace quarvo {
namespace {

using namespace quarvo::testing;

ByteVector joined(std::initializer_list<const ByteVector*> parts) {
  ByteVector out;
  for (const ByteVector* part : parts) out.insert(out.end(), part->begin(), part->end());
  return out;
}

// An image file: header, trainer (when it has one), PRG, CHR, footer.
struct Image {
  ByteVector header = ByteVector{'N', 'E', 'S', 0x1A, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ByteVector trainer;
  ByteVector prg = patternBytes(32768, 11);
  ByteVector chr = patternBytes(8192, 12);
  ByteVector footer;

  ByteVector data() const { return joined({&trainer, &prg, &chr, &footer}); }
  ByteVector file() const { return joined({&header, &trainer, &prg, &chr, &footer}); }

  // The sums a run makes of it, with the cuts at the sizes the set knows.
  ImageSums sums(const DatabaseSet& set) const {
    ImageSums sums;
    sums.prg = sumOf(Stretch::kPrg, prg);
    sums.chr = sumOf(Stretch::kChr, chr);
    sums.prgChr = {sumOf(Stretch::kPrgChr, joined({&prg, &chr}))};
    const ByteVector all = data();
    const ByteVector whole = file();
    sums.rom = sumOf(Stretch::kRom, all);
    sums.file = sumOf(Stretch::kFile, whole);
    for (std::uint64_t size : set.romSizes()) {
      if (size < all.size()) sums.romCuts.push_back(sumOf(Stretch::kRom, stretch(all, 0, size)));
    }
    for (std::uint64_t size : set.fileSizes()) {
      if (size < whole.size()) sums.fileCuts.push_back(sumOf(Stretch::kFile, stretch(whole, 0, size)));
    }
    return sums;
  }
};

Nes20dbGame gameOf(const Image& image, const std::string& name = "Licensed USA\\Game (USA).nes") {
  Nes20dbGame game;
  game.comment = name;
  game.prg = image.prg;
  game.chr = image.chr;
  game.trainer = image.trainer;
  game.pcb = "mapper=\"4\" submapper=\"0\" mirroring=\"V\" battery=\"1\"";
  return game;
}

DatabaseSet setOf(std::initializer_list<std::pair<std::string, std::string>> files) {
  DatabaseSet set;
  for (const auto& [name, text] : files) set.add(name, parseDatabase(text, name));
  return set;
}

TEST(DatabaseSet, Nes20dbFindsAnImageByItsRomAndAFooterDoesNotHideIt) {
  Image image;
  const DatabaseSet set = setOf({{"nes20db.xml", nes20db(nes20dbGame(gameOf(image)))}});
  ASSERT_EQ(set.failures().size(), 0u);

  Identification found = set.identify(image.sums(set));
  ASSERT_EQ(found.matches.size(), 1u);
  EXPECT_EQ(found.matches[0].by, Stretch::kRom);
  EXPECT_FALSE(found.matches[0].cut);
  EXPECT_EQ(found.matches[0].record->name, "Game (USA)");
  EXPECT_EQ(found.named(), &found.matches[0]);
  EXPECT_EQ(found.headerSource(), &found.matches[0]);
  EXPECT_FALSE(found.verified());

  for (const ByteVector& footer : {ByteVector(1, 0xFF), patternBytes(128, 13), patternBytes(40000, 14)}) {
    image.footer = footer;
    ASSERT_TRUE(set.knowsAny(image.sums(set)));
    found = set.identify(image.sums(set));
    ASSERT_EQ(found.matches.size(), 1u) << footer.size();
    EXPECT_EQ(found.matches[0].by, Stretch::kRom);
    EXPECT_TRUE(found.matches[0].cut);
    EXPECT_EQ(found.matches[0].bytes, image.prg.size() + image.chr.size());
  }
}

TEST(DatabaseSet, WronglyStatedTrainerIsFoundByPrgAndChr) {
  // The game has no trainer; the image carries 512 bytes of one, and its
  // header says so, so the PRG and CHR are where the header puts them.
  Image image;
  const DatabaseSet set = setOf({{"nes20db.xml", nes20db(nes20dbGame(gameOf(image)))}});
  image.trainer = patternBytes(512, 15);
  const Identification found = set.identify(image.sums(set));
  ASSERT_EQ(found.matches.size(), 1u);
  EXPECT_EQ(found.matches[0].by, Stretch::kPrg);
  EXPECT_EQ(found.matches[0].record->trainerBytes, 0u);

  // Other CHR with the same PRG is another game.
  image.chr = patternBytes(8192, 16);
  EXPECT_TRUE(set.identify(image.sums(set)).matches.empty());
}

TEST(DatabaseSet, DatEntriesByTheWholeFileOrByTheData) {
  Image image;
  const std::vector<DatRomFixture> roms = {
      {"Game (World)", "Game (World).nes", image.file(), "verified", "4E 45 53 1A 02 01 00 00 00 00 00 00 00 00 00 00"},
      {"Game (World)", "Game (World).unh", image.data(), "verified"},
  };
  for (const std::string& text : {logiqxDat(roms), clrmameproDat(roms)}) {
    const DatabaseSet set = setOf({{"nes.dat", text}});
    Identification found = set.identify(image.sums(set));
    ASSERT_EQ(found.matches.size(), 1u);
    EXPECT_EQ(found.matches[0].by, Stretch::kFile);
    EXPECT_TRUE(found.verified());
    EXPECT_EQ(found.named()->record->name, "Game (World)");
    EXPECT_EQ(found.headerSource(), &found.matches[0]);

    // Another header: the data is the entry's, the file is not.
    image.header[6] = 0x01;
    found = set.identify(image.sums(set));
    ASSERT_EQ(found.matches.size(), 1u);
    EXPECT_EQ(found.matches[0].by, Stretch::kRom);
    EXPECT_FALSE(found.verified());
    // The headerless entry is found; the headered one of the game gives the header.
    EXPECT_NE(found.matches[0].record->name, "");
    EXPECT_FALSE(found.matches[0].record->header);
    ASSERT_EQ(found.headerSource(), &found.matches[0]);
    ASSERT_NE(found.matches[0].givingHeader(), nullptr);
    EXPECT_EQ((*found.matches[0].givingHeader()->header)[6], 0x00);

    // A footer after the headered file: found with the file cut short, not verified.
    image.header[6] = 0x00;
    image.footer = patternBytes(16, 17);
    found = set.identify(image.sums(set));
    ASSERT_EQ(found.matches.size(), 1u);
    EXPECT_TRUE(found.matches[0].cut);
    EXPECT_FALSE(found.verified());
    image.footer.clear();
  }
}

TEST(DatabaseSet, NameFromTheDatHeaderFromNes20dbThenTheDatThenNstDatabase) {
  Image image;
  const std::string nst = database(game(imageKey(joined({&image.prg, &image.chr})), "<board mapper=\"4\"/>"));
  const std::string nes2 = nes20db(nes20dbGame(gameOf(image, "Licensed USA\\Game (rev1).nes")));
  const std::string dat = logiqxDat({{"Game (USA) (Rev 1)", "Game (USA) (Rev 1).nes", image.file(), "verified",
                                      "4E 45 53 1A 02 01 41 08 00 00 00 00 00 00 00 00"}});

  DatabaseSet all = setOf({{"NstDatabase.xml", nst}, {"nes20db.xml", nes2}, {"nes.dat", dat}});
  Identification found = all.identify(image.sums(all));
  ASSERT_EQ(found.matches.size(), 3u);
  EXPECT_EQ(found.matches[0].by, Stretch::kPrgChr);
  EXPECT_EQ(found.named()->record->name, "Game (USA) (Rev 1)");
  EXPECT_EQ(found.headerSource()->database->table->kind(), DatabaseKind::kNes20db);
  EXPECT_TRUE(found.verified());

  DatabaseSet noNes20db = setOf({{"NstDatabase.xml", nst}, {"nes.dat", dat}});
  found = noNes20db.identify(image.sums(noNes20db));
  EXPECT_EQ(found.headerSource()->database->table->kind(), DatabaseKind::kLogiqxDat);

  DatabaseSet nstAlone = setOf({{"NstDatabase.xml", nst}, {"nes20db.xml", nes20db("")}});
  found = nstAlone.identify(image.sums(nstAlone));
  EXPECT_EQ(found.headerSource()->database->table->kind(), DatabaseKind::kNstDatabase);
  EXPECT_EQ(found.named(), nullptr);
  // The commands' own question, PRG+CHR, goes to each in turn.
  const ImageKey key = imageKey(joined({&image.prg, &image.chr}));
  EXPECT_TRUE(nstAlone.knowsCrc32(key.crc32));
  EXPECT_EQ(nstAlone.lookup(key.crc32, key.sha1)->mapper, 4);
  EXPECT_EQ(nstAlone.size(), 1u);
}

TEST(DatabaseSet, CrcsAloneSayWhetherSha1sAreWanted) {
  Image image;
  DatabaseSet set = setOf({{"nes20db.xml", nes20db(nes20dbGame(gameOf(image)))}});
  ImageSums sums = image.sums(set);
  for (StretchSum* sum : {&sums.prg, &sums.chr, &sums.rom, &sums.file}) sum->hasSha1 = false;
  EXPECT_TRUE(set.knowsAny(sums));
  EXPECT_TRUE(set.identify(sums).matches.empty()) << "the database gives a SHA-1: none agrees without one";

  Image other;
  other.prg = patternBytes(32768, 20);
  EXPECT_FALSE(set.knowsAny(other.sums(set)));
}

TEST(DatabaseSet, FilesThatCannotBeReadAreKeptWithTheirReason) {
  const DatabaseSet set = setOf({{"a.xml", "<nes20db>"}, {"b.dat", nes20db("")}});
  ASSERT_EQ(set.failures().size(), 1u);
  EXPECT_EQ(set.failures()[0].path, "a.xml");
  EXPECT_EQ(set.failures()[0].line, "a.xml: line 1: no element found");
  ASSERT_EQ(set.databases().size(), 1u);
  EXPECT_EQ(set.databases()[0].path, "b.dat");
}

}  // namespace
}  // namespace quarvo

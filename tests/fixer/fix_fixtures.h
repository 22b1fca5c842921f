#pragma once
// A set of images to fix, as collectors have them: images whose header is
// right, and images with a wrong mirroring bit, a wrong mapper or battery
// bit, junk over bytes 7-15, a footer, an overdump, no header at all, and
// images no database knows; with game databases in NstDatabase's form and
// in the NES 2.0 header database's (nes20db) that know the games, and for
// each image what a fix makes of it and the line it prints. Everything expected is built here (ImageBuilder, sums
// from zlib and OpenSSL), never by the code under test.

#include <cstdio>
#include <string>
#include <vector>

#include "gamedb/database_fixture.h"
#include "identity/reference_sums.h"
#include "support/byte_pieces.h"
#include "support/image_builder.h"
#include "support/quarvo_run.h"

namespace quarvo::testing {

// A game as the database knows it.
struct Game {
  int seed = 1;  // its data: a pattern of its own
  int prgPages = 2;
  int chrPages = 1;
  int mapper = 0;
  bool vertical = false;
  bool battery = false;
};

inline Bytes gameData(const Game& game) {
  Bytes data = pattern(game.prgPages * ImageBuilder::kPrgPageSize + game.chrPages * ImageBuilder::kChrPageSize,
                       game.seed * 7);
  // The pattern repeats with the seed; the seed's own bytes set every game apart.
  for (int i = 0; i < 4; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(game.seed >> (8 * i));
  return data;
}

// The image with the header the database gives: the builder, so a test can damage it.
inline ImageBuilder rightImage(const Game& game) {
  const Bytes data = gameData(game);
  const std::size_t prgBytes = game.prgPages * ImageBuilder::kPrgPageSize;
  ImageBuilder builder;
  builder.prg(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(prgBytes)))
      .chr(Bytes(data.begin() + static_cast<std::ptrdiff_t>(prgBytes), data.end()))
      .pages(game.prgPages, game.chrPages)
      .mapper(game.mapper)
      .flags6(static_cast<std::uint8_t>((game.vertical ? 0x01 : 0) | (game.battery ? 0x02 : 0)));
  return builder;
}

// An entry of NstDatabase.xml for the PRG and CHR bytes `data`.
struct NstFacts {
  int prgKib = 32;
  int chrKib = 8;
  int mapper = 0;
  bool vertical = false;
  bool battery = false;
};
inline std::string nstEntryFor(const Bytes& data, const NstFacts& facts) {
  const std::string chr = facts.chrKib ? "<chr size=\"" + std::to_string(facts.chrKib) + "k\"/>" : std::string();
  return "<game><cartridge system=\"NES-NTSC\" dump=\"ok\" crc=\"" + referenceCrc32Hex(data.data(), data.size()) +
         "\" sha1=\"" + referenceSha1Hex(data.data(), data.size()) + "\"><board type=\"NES-TEST\" mapper=\"" +
         std::to_string(facts.mapper) + "\"><prg size=\"" + std::to_string(facts.prgKib) + "k\"/>" + chr +
         (facts.battery ? "<wram size=\"8k\" battery=\"1\"/>" : "") +
         (facts.vertical ? "<pad h=\"1\" v=\"0\"/>" : "<pad h=\"0\" v=\"1\"/>") + "</board></cartridge></game>\n";
}

// The game's entry in NstDatabase.xml.
inline std::string nstEntry(const Game& game) {
  return nstEntryFor(gameData(game), {.prgKib = game.prgPages * 16,
                                      .chrKib = game.chrPages * 8,
                                      .mapper = game.mapper,
                                      .vertical = game.vertical,
                                      .battery = game.battery});
}

// The game's <game> in nes20db: its PRG and CHR summed, the facts of the
// game, and further children as written (<prgnvram size="8192"/>, ...).
inline std::string nes20dbEntry(const Game& game, int submapper = 0, const std::string& children = "") {
  const Bytes data = gameData(game);
  const auto prgEnd = data.begin() + static_cast<std::ptrdiff_t>(game.prgPages * ImageBuilder::kPrgPageSize);
  Nes20dbGame entry;
  entry.prg = ByteVector(data.begin(), prgEnd);
  entry.chr = ByteVector(prgEnd, data.end());
  entry.pcb = "mapper=\"" + std::to_string(game.mapper) + "\" submapper=\"" + std::to_string(submapper) +
              "\" mirroring=\"" + (game.vertical ? "V" : "H") + "\" battery=\"" + (game.battery ? "1" : "0") + "\"";
  entry.children = children;
  return nes20dbGame(entry);
}

// The NES 2.0 header nes20db gives the game (with `shape` for what more its entry says).
inline Bytes nes20dbHeader(const Game& game, Nes2Shape shape = {}) {
  shape.prg = game.prgPages;
  shape.chr = game.chrPages;
  shape.mapper = game.mapper;
  shape.byte6Flags = static_cast<std::uint8_t>((game.vertical ? 0x01 : 0) | (game.battery ? 0x02 : 0));
  return nes2Header(shape);
}

// The game with that header in front of its data.
inline Bytes withHeader(const Bytes& header, const Game& game) { return concat({header, gameData(game)}); }

inline std::string nstDatabase(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database version=\"1.0\">\n" + entries + "</database>\n";
}

inline std::string hexOf(const Bytes& bytes, std::size_t from = 0, std::size_t count = 16) {
  std::string text;
  char digits[3];
  for (std::size_t i = from; i < from + count; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", i < bytes.size() ? bytes[i] : 0);
    text += digits;
  }
  return text;
}

// One image of the set: its bytes before and after a fix, and the line.
struct SetImage {
  std::string name;
  Bytes before;
  Bytes after;        // what a fix leaves under the name
  std::string line;   // what the fix prints for it
  bool backup = false;  // a fix writes it anew: the old file stays as the backup
  std::string backupName() const {
    std::string upper;
    for (char c : name) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return upper.substr(0, upper.size() - 3) + "BAK";
  }
};

// The line of a fixed image.
inline std::string fixedLine(const std::string& path, const Bytes& before, const Bytes& after,
                             const std::string& changes = "") {
  return "fixed " + path + ": " + hexOf(before) + " -> " + hexOf(after) + changes;
}

struct FixtureSet {
  std::vector<SetImage> images;
  std::string database;  // NstDatabase.xml
  std::string nes20db;

  // Writes the images and the databases (db.xml, nes20db.xml) into the directory.
  void writeTo(const TempDir& dir) const {
    for (const SetImage& image : images) dir.write(image.name, image.before);
    dir.writeText("db.xml", database);
    dir.writeText("nes20db.xml", nes20db);
  }
  // Both, as QUARVO_DATABASE names them.
  static std::string databasesIn(const TempDir& dir) {
    return (dir / "db.xml").string() + ":" + (dir / "nes20db.xml").string();
  }
  // Every line a fix prints, sorted.
  std::vector<std::string> sortedLines() const {
    std::vector<std::string> lines;
    for (const SetImage& image : images) lines.push_back(image.line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

// About fifty images of every kind a fix meets, each of a game of its own.
inline FixtureSet collectorsSet() {
  FixtureSet set;
  std::string entries;
  int seed = 1;
  const auto add = [&](const std::string& name, const Bytes& before, const Bytes& after, const std::string& line,
                       bool backup = false) { set.images.push_back({name, before, after, line, backup}); };
  const auto known = [&](Game game) {
    game.seed = seed++;
    entries += nstEntry(game);
    return game;
  };
  const int mappers[] = {0, 1, 2, 4, 7, 206};
  for (int i = 0; i < 14; ++i) {
    const Game game = known({.mapper = mappers[i % 6], .vertical = i % 2 == 0, .battery = i % 3 == 0});
    const Bytes image = rightImage(game).build();
    add("ok-" + std::to_string(i) + ".nes", image, image, "ok ok-" + std::to_string(i) + ".nes");
  }
  for (int i = 0; i < 8; ++i) {
    const Game game = known({.mapper = mappers[i % 6], .vertical = i % 2 == 1});
    const Bytes right = rightImage(game).build();
    const Bytes wrong = rightImage(game).flipBits(6, 0x01).build();
    const std::string name = "mirroring-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right));
  }
  for (int i = 0; i < 6; ++i) {
    const Game game = known({.mapper = 206 - i, .vertical = true});
    const Bytes right = rightImage(game).build();
    const Bytes wrong = rightImage(game).mapper(4).build();
    const std::string name = "mapper-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right));
  }
  for (int i = 0; i < 3; ++i) {
    const Game game = known({.mapper = 1, .battery = true});
    const Bytes right = rightImage(game).build();
    const Bytes wrong = rightImage(game).flipBits(6, 0x02).build();
    const std::string name = "battery-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right));
  }
  for (int i = 0; i < 2; ++i) {
    // A dumper's name over bytes 7-15, which spoils the mapper's high nibble too.
    const Game game = known({.mapper = 2, .vertical = true});
    const Bytes right = rightImage(game).build();
    const Bytes wrong = rightImage(game).setBytes(7, {'D', 'i', 's', 'k', 'D', 'u', 'd', 'e', '!'}).build();
    const std::string name = "junk-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right));
  }
  for (int i = 0; i < 4; ++i) {
    const Game game = known({.mapper = 4, .vertical = true});
    const Bytes right = rightImage(game).build();
    const Bytes footer = pattern(16384 * (i + 1), 99);
    const Bytes wrong = concat({right, footer});
    const std::string name = "footer-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right, ", cut " + std::to_string(footer.size()) + " bytes"), true);
  }
  for (int i = 0; i < 2; ++i) {
    const Game game = known({.mapper = 1});
    const Bytes right = rightImage(game).build();
    const Bytes wrong = concat({rightImage(game).flipBits(6, 0x01).build(), Bytes{'I', 'N', 'F', 'O'}});
    const std::string name = "footer-mirroring-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right, ", cut 4 bytes"), true);
  }
  std::string nes20dbEntries;
  const auto knownToNes20db = [&](Game game, int submapper = 0, const std::string& children = "") {
    game.seed = seed++;
    nes20dbEntries += nes20dbEntry(game, submapper, children);
    return game;
  };
  for (int i = 0; i < 2; ++i) {
    // Read on past the end of the ROM: the data twice, the header counting
    // both. nes20db's size of the game's data finds it, and its header goes on.
    const Game game = knownToNes20db({.prgPages = 2, .chrPages = 0, .mapper = 0, .vertical = true});
    const Bytes right = withHeader(nes20dbHeader(game), game);
    const Bytes data = gameData(game);
    const Bytes wrong = concat({rightImage(game).pages(4, 0).header(), data, data});
    const std::string name = "overdump-" + std::to_string(i) + ".nes";
    add(name, wrong, right, fixedLine(name, wrong, right, ", cut 32768 bytes"), true);
  }
  {
    // nes20db gives a NES 2.0 header: an old-format one becomes NES 2.0, a
    // NES 2.0 one takes what it says (a submapper, NVRAM), one as it says is ok.
    const Game old = knownToNes20db({.mapper = 4, .vertical = true, .battery = true});
    const Bytes oldRight = withHeader(nes20dbHeader(old), old);
    const Bytes oldWrong = rightImage(old).build();
    add("nes20db-old.nes", oldWrong, oldRight, fixedLine("nes20db-old.nes", oldWrong, oldRight));
    const Game mmc3 = knownToNes20db({.mapper = 4, .battery = true}, 1, "\t\t<prgnvram size=\"8192\"/>\n");
    const Bytes mmc3Right = withHeader(nes20dbHeader(mmc3, {.submapper = 1, .byte10 = 0x70}), mmc3);
    const Bytes mmc3Wrong = withHeader(nes20dbHeader(mmc3), mmc3);
    add("nes20db-submapper.nes", mmc3Wrong, mmc3Right, fixedLine("nes20db-submapper.nes", mmc3Wrong, mmc3Right));
    const Game same = knownToNes20db({.mapper = 1});
    const Bytes sameImage = withHeader(nes20dbHeader(same), same);
    add("nes20db-ok.nes", sameImage, sameImage, "ok nes20db-ok.nes");
    const Game bare = knownToNes20db({.mapper = 2, .vertical = true});
    const Bytes bareRight = withHeader(nes20dbHeader(bare), bare);
    add("nes20db-headerless.nes", gameData(bare), bareRight,
        fixedLine("nes20db-headerless.nes", gameData(bare), bareRight, ", header added"), true);
  }
  for (int i = 0; i < 3; ++i) {
    const Game game = known({.mapper = 3, .vertical = i == 1, .battery = i == 2});
    const Bytes right = rightImage(game).build();
    const Bytes bare = gameData(game);
    const std::string name = "headerless-" + std::to_string(i) + ".nes";
    add(name, bare, right, fixedLine(name, bare, right, ", header added"), true);
  }
  {
    // A header that says less PRG than the file and the database have: the
    // 16 bytes are all that changes.
    const Game game = known({.prgPages = 2, .mapper = 1});
    const Bytes right = rightImage(game).build();
    const Bytes wrong = rightImage(game).prgPages(1).build();
    add("understated.nes", wrong, right, fixedLine("understated.nes", wrong, right));
  }
  {
    // A trainer stays where it is.
    const Game game = known({.mapper = 4});
    const Bytes right = rightImage(game).trainer(pattern(512, 5)).build();
    const Bytes wrong = rightImage(game).trainer(pattern(512, 5)).flipBits(6, 0x01).build();
    add("trainer.nes", wrong, right, fixedLine("trainer.nes", wrong, right));
  }
  for (int i = 0; i < 2; ++i) {
    // NstDatabase does not change a NES 2.0 header, even where it differs.
    const Game game = known({.mapper = 4, .vertical = i == 0});
    Bytes image = rightImage(game).flipBits(6, i == 0 ? 0x01 : 0x00).setByte(7, 0x08).setByte(10, 0x07).build();
    const std::string name = "nes2-" + std::to_string(i) + ".nes";
    add(name, image, image, "ok " + name);
  }
  for (int i = 0; i < 4; ++i) {
    const Game game{.seed = 1000 + i, .mapper = 1};
    const Bytes image = rightImage(game).build();
    const std::string name = "unknown-" + std::to_string(i) + ".nes";
    add(name, image, image, "unknown " + name);
  }
  {
    const std::string text = "not an image at all\n";
    const Bytes bytes(text.begin(), text.end());
    add("notes.nes", bytes, bytes, "unknown notes.nes");
  }
  set.database = nstDatabase(entries);
  set.nes20db = nes20db(nes20dbEntries);
  return set;
}

}  // namespace quarvo::testing

#pragma once
// Small databases in NstDatabase.xml's own form, with entries whose checksums
// are made here from test bytes (zlib and OpenSSL, not the code under test),
// and a scratch directory to write them to.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "identity/reference_sums.h"
#include "gamedb/game_database.h"

namespace quarvo::testing {

// The checksums of a made-up image's PRG + CHR, as the database writes them
// and as a lookup takes them.
struct ImageKey {
  ByteVector bytes;
  std::string crcHex;
  std::string sha1Hex;
  std::uint32_t crc32 = 0;
  Sha1Bytes sha1{};
};

inline ImageKey imageKey(const ByteVector& bytes) {
  ImageKey key;
  key.bytes = bytes;
  key.crcHex = referenceCrc32Hex(bytes.data(), bytes.size());
  key.sha1Hex = referenceSha1Hex(bytes.data(), bytes.size());
  key.crc32 = referenceCrc32(bytes.data(), bytes.size());
  key.sha1 = referenceSha1(bytes.data(), bytes.size());
  return key;
}

// The table a database file was read into.
inline const GameTable& tableOf(const DatabaseLoad& load) { return dynamic_cast<const GameTable&>(*load.database); }

// A stretch's size, CRC32 and SHA-1 as a lookup takes them.
inline StretchSum sumOf(Stretch stretch, const ByteVector& bytes) {
  return {.stretch = stretch,
          .hasSha1 = true,
          .crc32 = referenceCrc32(bytes.data(), bytes.size()),
          .bytes = bytes.size(),
          .sha1 = referenceSha1(bytes.data(), bytes.size())};
}

inline std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// <database> around the text, as the real file has it.
inline std::string database(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database version=\"1.0\" conformance=\"loose\">\n" + inner +
         "</database>\n";
}

// One <game> with one <cartridge> (or another element) around `board`.
inline std::string game(const std::string& crc, const std::string& sha1, const std::string& board,
                        const std::string& system = "NES-NTSC", const std::string& dump = "ok",
                        const std::string& element = "cartridge") {
  return "    <game>\n        <" + element + " system=\"" + system + "\" dump=\"" + dump + "\" crc=\"" + crc +
         "\" sha1=\"" + sha1 + "\">\n" + board + "        </" + element + ">\n    </game>\n";
}

inline std::string game(const ImageKey& key, const std::string& board, const std::string& system = "NES-NTSC",
                        const std::string& dump = "ok", const std::string& element = "cartridge") {
  return game(key.crcHex, key.sha1Hex, board, system, dump, element);
}

// ---- The NES 2.0 header database ----

// size, crc32 and sha1 attributes for the bytes, as nes20db writes them.
inline std::string sumAttributes(const ByteVector& bytes) {
  return "size=\"" + std::to_string(bytes.size()) + "\" crc32=\"" + referenceCrc32Hex(bytes.data(), bytes.size()) +
         "\" sha1=\"" + referenceSha1Hex(bytes.data(), bytes.size()) + "\"";
}

// One nes20db <game>: the parts it has, summed here, and further children as written.
struct Nes20dbGame {
  std::string comment = "Licensed Japan\\Test Game (rev0).nes";
  ByteVector trainer;
  ByteVector prg;
  ByteVector chr;
  ByteVector misc;
  int miscNumber = 1;
  std::string pcb = "mapper=\"0\" submapper=\"0\" mirroring=\"H\" battery=\"0\"";
  std::string children;  // <prgram size="8192"/>, <console type="1" region="0"/>, ...

  // Everything after the header: trainer, PRG, CHR, misc ROMs.
  ByteVector rom() const {
    ByteVector out = trainer;
    out.insert(out.end(), prg.begin(), prg.end());
    out.insert(out.end(), chr.begin(), chr.end());
    out.insert(out.end(), misc.begin(), misc.end());
    return out;
  }
};

inline std::string nes20dbGame(const Nes20dbGame& game) {
  std::string xml = "\t<game>\n\t\t<!-- " + game.comment + " -->\n";
  xml += "\t\t<prgrom " + sumAttributes(game.prg) + " sum16=\"0000\"/>\n";
  if (!game.chr.empty()) xml += "\t\t<chrrom " + sumAttributes(game.chr) + " sum16=\"0000\"/>\n";
  if (!game.trainer.empty()) xml += "\t\t<trainer " + sumAttributes(game.trainer) + "/>\n";
  if (!game.misc.empty()) {
    xml += "\t\t<miscrom " + sumAttributes(game.misc) + " number=\"" + std::to_string(game.miscNumber) + "\"/>\n";
  }
  xml += "\t\t<rom " + sumAttributes(game.rom()) + "/>\n";
  xml += "\t\t<pcb " + game.pcb + "/>\n" + game.children + "\t</game>\n";
  return xml;
}

inline std::string nes20db(const std::string& games, const std::string& date = "2020-09-27") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nes20db date=\"" + date + "\">\n" + games + "</nes20db>\n";
}

// ---- No-Intro's DAT files, in both forms ----

struct DatRomFixture {
  std::string game;
  std::string name;  // "Game (World).nes", "Game (World).unh"
  ByteVector bytes;
  std::string status;  // "verified", "baddump", "nodump", or none
  std::string header;  // "4E 45 53 1A ...", or none
  bool withSha1 = true;
};

// Roms of one game in a row stand in one game.
inline std::vector<std::vector<const DatRomFixture*>> datGames(const std::vector<DatRomFixture>& roms) {
  std::vector<std::vector<const DatRomFixture*>> games;
  for (const DatRomFixture& rom : roms) {
    if (games.empty() || games.back().front()->game != rom.game) games.emplace_back();
    games.back().push_back(&rom);
  }
  return games;
}

inline std::string logiqxDat(const std::vector<DatRomFixture>& roms, bool skipper = false,
                             const std::string& version = "20260101-000000") {
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n\t<header>\n\t\t<name>Nintendo - Nintendo Entertainment System</name>\n"
      "\t\t<version>" + version + "</version>\n\t\t<homepage>No-Intro</homepage>\n";
  if (skipper) xml += "\t\t<clrmamepro header=\"No-Intro_NES.xml\"/>\n";
  xml += "\t</header>\n";
  for (const auto& game : datGames(roms)) {
    xml += "\t<game name=\"" + game.front()->game + "\" id=\"0001\">\n\t\t<category>Games</category>\n"
           "\t\t<description>" + game.front()->game + "</description>\n";
    for (const DatRomFixture* rom : game) {
      const ByteVector& b = rom->bytes;
      xml += "\t\t<rom name=\"" + rom->name + "\" size=\"" + std::to_string(b.size()) + "\" crc=\"" +
             lowerCase(referenceCrc32Hex(b.data(), b.size())) + "\" md5=\"00000000000000000000000000000000\"";
      if (rom->withSha1) xml += " sha1=\"" + lowerCase(referenceSha1Hex(b.data(), b.size())) + "\"";
      if (!rom->status.empty()) xml += " status=\"" + rom->status + "\"";
      if (!rom->header.empty()) xml += " header=\"" + rom->header + "\"";
      xml += "/>\n";
    }
    xml += "\t</game>\n";
  }
  return xml + "</datafile>\n";
}

inline std::string clrmameproDat(const std::vector<DatRomFixture>& roms, bool skipper = false,
                                 const std::string& version = "20260101-000000") {
  std::string text = "clrmamepro (\n\tname \"Nintendo - Nintendo Entertainment System\"\n\tversion " + version +
                     "\n\thomepage No-Intro\n";
  if (skipper) text += "\theader \"No-Intro_NES.xml\"\n";
  text += ")\n\n";
  for (const auto& game : datGames(roms)) {
    text += "game (\n\tname \"" + game.front()->game + "\"\n\tdescription \"" + game.front()->game + "\"\n";
    for (const DatRomFixture* rom : game) {
      const ByteVector& b = rom->bytes;
      text += "\trom ( name \"" + rom->name + "\" size " + std::to_string(b.size()) + " crc " +
              referenceCrc32Hex(b.data(), b.size()) + " md5 00000000000000000000000000000000";
      if (rom->withSha1) text += " sha1 " + referenceSha1Hex(b.data(), b.size());
      if (!rom->status.empty()) text += " flags " + rom->status;
      if (!rom->header.empty()) text += " header \"" + rom->header + "\"";
      text += " )\n";
    }
    text += ")\n\n";
  }
  return text;
}

// A directory of its own under the system's temporary one, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvo-gamedb-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes the file (making its directories) and gives its path.
  std::string write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("could not write " + file.string());
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quarvo::testing

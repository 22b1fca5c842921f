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

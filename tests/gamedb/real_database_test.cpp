// Debian's copy of NstDatabase.xml, where it is installed or where CI fetched it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "gamedb/database_location.h"
#include "gamedb/nst_database.h"

namespace quarvo {
namespace {

// A file that cannot be opened gives an empty string, not an error; the test's minimum count of
// cartridges then stops it.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without its <!-- --> comments.
std::string withoutComments(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find("<!--", at);
    if (open == std::string::npos) break;
    out.append(text, at, open - at);
    // The search starts after the four characters of the opening mark, so the dashes in "<!-->"
    // cannot serve as the end too. A comment that is never closed drops the rest of the text.
    const std::size_t close = text.find("-->", open + 4);
    if (close == std::string::npos) return out;
    at = close + 3;
  }
  out.append(text, at, std::string::npos);
  return out;
}

// How many start tags of `element` the text has.
std::size_t countStartTags(const std::string& text, const std::string& element) {
  const std::string open = "<" + element;
  std::size_t count = 0;
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    // The character after the name must end it, or a longer name such as "cartridges" would count
    // as "cartridge". End tags start with "</" and never match.
    const char next = at + open.size() < text.size() ? text[at + open.size()] : '\0';
    if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/') ++count;
  }
  return count;
}

// Takes two hex digits per byte, so "ff" becomes 255. The caller's pattern guarantees the 40
// digits needed; a shorter string would make substr or stoul throw.
Sha1Bytes sha1FromHex(const std::string& hex) {
  Sha1Bytes out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

// The file to read: the one QUARVO_TEST_NSTDB names (CI fetches it into its
// build folder), else Debian's installed copy.
std::string realDatabasePath() {
  const char* named = std::getenv("QUARVO_TEST_NSTDB");
  // A variable that is set but empty counts as not set.
  return named != nullptr && *named != '\0' ? named : kSystemNstDatabase;
}

TEST(RealNstDatabase, EveryEntryOfDebiansFileLoads) {
  const std::string path = realDatabasePath();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";

  // Commented-out entries are not loaded, so they must not be counted either.
  const std::string text = withoutComments(readWhole(path));
  const std::size_t cartridges = countStartTags(text, "cartridge");
  const std::size_t arcade = countStartTags(text, "arcade");
  // Guards against a nearly empty file, for which all the equal counts below would hold trivially.
  ASSERT_GT(cartridges, 2000u);

  const DatabaseLoad load = loadNstDatabase(path);
  ASSERT_TRUE(load.loaded()) << load.error;
  EXPECT_EQ(load.skipped, 0u) << load.skippedNote;
  EXPECT_EQ(load.database->size(), cartridges + arcade);

  // Each entry, found again by the checksums the file gives it.
  const std::regex entry(R"re(<(cartridge|arcade)\s+system="([^"]*)"\s+dump="[^"]*"\s+crc="([0-9A-Fa-f]{8})"\s+sha1="([0-9A-Fa-f]{40})")re");
  // The pattern wants the attributes in one fixed order. A tag written differently would be passed
  // over silently, so the matches are counted and compared with the start tags at the end.
  std::size_t seen = 0;
  std::size_t arcadeSeen = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    ++seen;
    const auto record = load.database->lookup(static_cast<std::uint32_t>(std::stoul(m[3].str(), nullptr, 16)),
                                              sha1FromHex(m[4].str()));
    ASSERT_TRUE(record) << m[0].str();
    if (m[1].str() == "arcade") {
      ++arcadeSeen;
      // An arcade entry of normal kind would mean a system name that hardwareKindOfSystem does not
      // know.
      EXPECT_NE(record->hardware, HardwareKind::kNormal) << m[0].str();
    }
  }
  EXPECT_EQ(seen, cartridges + arcade);
  EXPECT_EQ(arcadeSeen, arcade);
}

}  // namespace
}  // namespace quarvo

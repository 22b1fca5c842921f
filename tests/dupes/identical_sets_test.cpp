// The page-compare arithmetic on bytes alone: which halves it compares, in
// order, and how many identical sets it finds; no screen involved.

#include <gtest/gtest.h>

#include "dupes/duplicate_scanner.h"
#include "support/image_builder.h"
#include "support/memory_file_system.h"

namespace quarvo::testing {
namespace {

// The builder spells half pages: each page letter becomes its two halves.
std::string halves(std::string_view pages) {
  std::string spelt;
  for (char page : pages) {
    spelt += page;
    spelt += static_cast<char>(page - 'A' + 'a');
  }
  return spelt;
}

TEST(IdenticalSets, ThePassesAndTheSets) {
  const struct {
    const char* prgPages;  // one letter a page: equal letters, equal pages
    std::vector<int> compared;
    int sets;
  } cases[] = {
      {"A", {}, 1},                      // fewer than 2 pages: nothing to compare
      {"AB", {2}, 1},
      {"AA", {2}, 2},
      {"ABAB", {4, 2}, 2},               // the halves repeat, the quarters do not
      {"AAAA", {4, 2}, 4},
      {"AAAAAAAA", {8, 4, 2}, 8},
      {"ABCABC", {6, 3}, 2},             // 3 pages round to 2 on the next pass
      {"AAAAAB", {6}, 1},                // compared halves differ in their last page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prgPages);
    MemoryFileSystem fs;
    fs.write("GAME.NES", ImageBuilder().spellPages(halves(c.prgPages), "").build());
    RomImage image(fs.openForReading("GAME.NES"), "GAME.NES");
    const IdenticalSets found = countIdenticalSets(image, kHeaderSize, kPrgPageSize,
                                                   static_cast<int>(std::string_view(c.prgPages).size()));
    EXPECT_EQ(c.compared, found.comparedPages);
    EXPECT_EQ(c.sets, found.sets);
  }
}

}  // namespace
}  // namespace quarvo::testing

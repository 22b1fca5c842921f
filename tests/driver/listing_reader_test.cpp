// The walk's listing files: CR LF lines, whose names may hold any byte behind
// the mark of a name's byte (a CR and an LF among them).

#include "driver/listing_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace quarvo::testing {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  MemoryFileSystem fs;
  fs.writeText("LIST", text);
  ListingReader reader(fs.openForReading("LIST"));
  const int count = reader.countLines();
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(reader.nextLine());
  EXPECT_EQ("", reader.nextLine()) << "nothing after the last line";
  return lines;
}

TEST(ListingReader, ReadsLinesAndTheMarkedBytesInThem) {
  const std::string mark(1, '\0');
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF lines", "A.NES\r\nB.NES\r\n", {"A.NES", "B.NES"}},
      {"a last line without its end", "A.NES\r\nB.NES", {"A.NES", "B.NES"}},
      {"a CR alone ends a line too", "A\rB\r\n", {"A", "B"}},
      {"a marked CR and LF stay in their line",
       "A" + mark + "\r" + mark + "\nB\r\nC\r\n",
       {"A" + mark + "\r" + mark + "\nB", "C"}},
      {"a mark at the very end", "A" + mark, {"A" + mark}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, linesOf(c.text)) << c.what;
}

TEST(ListingReader, AMarkAtTheEndOfABlockTakesTheByteInTheNext) {
  // The reader's block is 64 KiB: the mark is its last byte, the marked CR
  // the first of the next.
  const std::string mark(1, '\0');
  const std::string first(64 * 1024 - 1, 'x');
  const std::vector<std::string> lines = linesOf(first + mark + "\rY\r\nZ\r\n");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(first + mark + "\rY", lines[0]);
  EXPECT_EQ("Z", lines[1]);
}

}  // namespace
}  // namespace quarvo::testing

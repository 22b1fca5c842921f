#pragma once
// Reads a listing file line by line through one block buffer: a line ends at
// its CR, and the LF after the CR is skipped. A byte behind the mark of a
// name's byte (base/program_name.h), a CR too, is part of the line, mark and
// all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"

namespace quarvo {

class ListingReader {
 public:
  explicit ListingReader(std::unique_ptr<File> file);

  // The number of lines from the first to the end (a last line without a CR
  // counts too); afterwards reading starts again from the first line.
  int countLines();
  // The next line without its CR, or "" at the end of the file.
  std::string nextLine();
  void close() { file_->close(); }

 private:
  // Refills the buffer; false at the end of the file.
  bool fill();
  bool atEnd();

  std::unique_ptr<File> file_;
  std::vector<char> buffer_;
  std::uint64_t bufferOffset_ = 0;  // file offset of buffer_[0]
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace quarvo

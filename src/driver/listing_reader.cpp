/*
 * Cuts a listing into lines while holding one block of it in memory. Reading goes through atEnd,
 * which calls fill once the block is used up, so a line may run across blocks.
 */
#include "driver/listing_reader.h"

#include <algorithm>

#include "base/program_name.h"

namespace quarvo {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

ListingReader::ListingReader(std::unique_ptr<File> file) : file_(std::move(file)), buffer_(kBufferSize) {}

bool ListingReader::fill() {
  // Steps past the block just used; filled_ is 0 before the first read, which therefore starts at
  // offset 0.
  bufferOffset_ += filled_;
  position_ = 0;
  filled_ = file_->readAt(bufferOffset_, buffer_.data(), buffer_.size());
  return filled_ > 0;
}

bool ListingReader::atEnd() { return position_ == filled_ && !fill(); }

std::string ListingReader::nextLine() {
  std::string line;
  while (!atEnd()) {
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(filled_);
    const auto stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == kLiteralMark; });
    line.append(begin, stop);
    position_ = static_cast<std::size_t>(stop - buffer_.begin());
    if (stop == end) continue;
    ++position_;
    if (*stop == kLiteralMark) {
      // A byte of a name behind its mark, a CR among them: part of the line.
      line.push_back(kLiteralMark);
      if (!atEnd()) line.push_back(buffer_[position_++]);
      continue;
    }
    // atEnd refills first, so an LF that opens the next block is skipped too.
    if (!atEnd() && buffer_[position_] == '\n') ++position_;
    return line;
  }
  return line;
}

int ListingReader::countLines() {
  int lines = 0;
  while (!atEnd()) {
    nextLine();
    ++lines;
  }
  // With position_ equal to filled_, the next atEnd reads again, from offset 0.
  bufferOffset_ = position_ = filled_ = 0;
  return lines;
}

}  // namespace quarvo

#include "driver/listing_reader.h"

#include <algorithm>

namespace quarvo {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}  // namespace

ListingReader::ListingReader(std::unique_ptr<File> file) : file_(std::move(file)), buffer_(kBufferSize) {}

bool ListingReader::fill() {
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
    const auto cr = std::find(begin, end, '\r');
    line.append(begin, cr);
    position_ = static_cast<std::size_t>(cr - buffer_.begin());
    if (cr != end) {
      ++position_;
      if (!atEnd() && buffer_[position_] == '\n') ++position_;
      return line;
    }
  }
  return line;
}

int ListingReader::countLines() {
  int lines = 0;
  while (!atEnd()) {
    nextLine();
    ++lines;
  }
  bufferOffset_ = position_ = filled_ = 0;
  return lines;
}

}  // namespace quarvo

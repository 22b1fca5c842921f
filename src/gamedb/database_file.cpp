#include "gamedb/database_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/block_size.h"
#include "gamedb/text_database.h"
#include "gamedb/xml_database.h"

namespace quarvo {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Holds the first bytes until one that is not white space says whether the
// file is XML, then hands everything to the parser of that form.
class ChoosingParser final : public DatabaseParser {
 public:
  ChoosingParser(std::string name, std::optional<DatabaseKind> only) : name_(std::move(name)), only_(only) {}

  void feed(const char* data, std::size_t n) override {
    if (chosen_) {
      chosen_->feed(data, n);
      return;
    }
    pending_.insert(pending_.end(), data, data + n);
    const std::size_t at = firstCharacter();
    if (at < pending_.size()) choose(pending_[at] == '<');
  }

  bool failed() const override { return chosen_ && chosen_->failed(); }

  DatabaseLoad finish() override {
    // Nothing but white space: XML, whose parser names what is missing.
    if (!chosen_) choose(true);
    return chosen_->finish();
  }

 private:
  static bool hasByteOrderMark(const std::vector<char>& bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
  }

  // The bytes so far could still become a byte order mark.
  static bool beginsByteOrderMark(const std::vector<char>& bytes) {
    static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    if (bytes.size() >= 3) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (static_cast<unsigned char>(bytes[i]) != kMark[i]) return false;
    }
    return true;
  }

  // Where the first character after a byte order mark and white space is
  // (the end while that is not known yet).
  std::size_t firstCharacter() const {
    if (beginsByteOrderMark(pending_)) return pending_.size();
    std::size_t at = hasByteOrderMark(pending_) ? 3 : 0;
    while (at < pending_.size() && isBlank(pending_[at])) ++at;
    return at;
  }

  void choose(bool xml) {
    chosen_ = xml ? makeXmlDatabaseParser(name_, only_) : makeTextDatabaseParser(name_, only_);
    std::vector<char> held;
    held.swap(pending_);
    // The XML parser reads a byte order mark itself; the text one is given what follows it.
    const std::size_t skip = !xml && hasByteOrderMark(held) ? 3 : 0;
    if (held.size() > skip) chosen_->feed(held.data() + skip, held.size() - skip);
  }

  std::string name_;
  std::optional<DatabaseKind> only_;
  std::vector<char> pending_;
  std::unique_ptr<DatabaseParser> chosen_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

DatabaseLoad unreadable(const std::string& path, int error) {
  DatabaseLoad load;
  load.error = path + ": " + std::strerror(error);
  return load;
}

}  // namespace

std::unique_ptr<DatabaseParser> makeDatabaseParser(const std::string& name, std::optional<DatabaseKind> only) {
  return std::make_unique<ChoosingParser>(name, only);
}

DatabaseLoad loadDatabaseFile(const std::string& path, std::optional<DatabaseKind> only) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return unreadable(path, errno);
  const auto parser = makeDatabaseParser(path, only);
  std::vector<char> block(kBlockSize);
  for (;;) {
    ssize_t got;
    do {
      got = ::read(file.get(), block.data(), block.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return unreadable(path, errno);
    if (got == 0) break;
    parser->feed(block.data(), static_cast<std::size_t>(got));
    if (parser->failed()) break;
  }
  return parser->finish();
}

DatabaseLoad parseDatabase(std::string_view text, const std::string& name, std::optional<DatabaseKind> only) {
  const auto parser = makeDatabaseParser(name, only);
  for (std::size_t offset = 0; offset < text.size() && !parser->failed(); offset += kBlockSize) {
    parser->feed(text.data() + offset, std::min(kBlockSize, text.size() - offset));
  }
  return parser->finish();
}

}  // namespace quarvo

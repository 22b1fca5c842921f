#include "gamedb/nst_database.h"

#include "base/block_size.h"

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quarvo {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One to eight hex digits, either case.
std::optional<std::uint32_t> parseCrc32(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Exactly forty hex digits, either case.
std::optional<Sha1Bytes> parseSha1(std::string_view text) {
  Sha1Bytes out{};
  if (text.size() != out.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int high = hexValue(text[2 * i]);
    const int low = hexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return out;
}

// Decimal digits only, at most `limit`.
std::optional<std::uint64_t> parseDecimal(std::string_view text, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// "256k" (KiB, either case) or a plain count of bytes.
std::optional<std::uint64_t> parseSize(std::string_view text) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 48;  // far above any ROM, far below overflow
  if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
    const auto kib = parseDecimal(text.substr(0, text.size() - 1), kLimit / 1024);
    if (!kib) return std::nullopt;
    return *kib * 1024;
  }
  return parseDecimal(text, kLimit);
}

bool isTrue(std::string_view value) { return value == "1" || equalsIgnoringCase(value, "true"); }

DumpStatus parseDump(std::string_view value) {
  if (equalsIgnoringCase(value, "ok")) return DumpStatus::kOk;
  if (equalsIgnoringCase(value, "bad")) return DumpStatus::kBad;
  return DumpStatus::kUnknown;
}

// The value of attribute `name`, if the element has it.
std::optional<std::string_view> attribute(const XML_Char** attributes, const char* name) {
  for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
    if (std::strcmp(attributes[i], name) == 0) return std::string_view(attributes[i + 1]);
  }
  return std::nullopt;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

class NstReader {
 public:
  explicit NstReader(std::string name) : name_(std::move(name)), parser_(XML_ParserCreate(nullptr)) {
    if (parser_ == nullptr) {
      fatal_ = "the XML parser could not be made";
      return;
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &NstReader::onStart, &NstReader::onEnd);
  }
  ~NstReader() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
  }
  NstReader(const NstReader&) = delete;
  NstReader& operator=(const NstReader&) = delete;

  bool failed() const { return !fatal_.empty(); }

  // Gives expat's own buffer to fill, so a block is not copied once more.
  void* buffer(std::size_t n) { return XML_GetBuffer(parser_, static_cast<int>(n)); }

  // Parses the n bytes just put in buffer(); `last` after the end of the input.
  void parseBuffer(std::size_t n, bool last) {
    if (XML_ParseBuffer(parser_, static_cast<int>(n), last ? 1 : 0) != XML_STATUS_OK) noteXmlError();
  }

  void parse(const char* data, std::size_t n, bool last) {
    if (XML_Parse(parser_, data, static_cast<int>(n), last ? 1 : 0) != XML_STATUS_OK) noteXmlError();
  }

  void failWith(std::string reason) {
    if (fatal_.empty()) fatal_ = std::move(reason);
  }

  DatabaseLoad result() {
    DatabaseLoad load;
    if (failed()) {
      load.error = name_ + ": " + fatal_;
      return load;
    }
    load.skipped = skipped_;
    if (skipped_ > 0) {
      load.skippedNote = name_ + ": " + std::to_string(skipped_) + (skipped_ == 1 ? " entry" : " entries") +
                         " left out (line " + std::to_string(firstSkipLine_) + ": " + firstSkipReason_ + ")";
    }
    load.database = std::make_unique<GameTable>(std::move(records_));
    return load;
  }

 private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<NstReader*>(self)->start(name, attributes);
  }
  static void XMLCALL onEnd(void* self, const XML_Char* /*name*/) { static_cast<NstReader*>(self)->end(); }

  void noteXmlError() {
    if (!fatal_.empty()) return;  // stopped by the reader itself, with its own reason
    fatal_ = "line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
             XML_ErrorString(XML_GetErrorCode(parser_));
  }

  void stop(std::string reason) {
    failWith("line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " + reason);
    XML_StopParser(parser_, XML_FALSE);
  }

  // The first problem of the entry being read; it will be left out.
  void spoil(std::string reason) {
    if (entryProblem_.empty()) entryProblem_ = std::move(reason);
  }

  void start(const XML_Char* name, const XML_Char** attributes) {
    ++depth_;
    const std::string_view element(name);
    if (depth_ == 1) {
      if (element != "database") stop("not a game database (the root element is <" + std::string(element) + ">)");
      return;
    }
    if (entryDepth_ == 0) {
      if (element == "cartridge" || element == "arcade") beginEntry(attributes);
      return;
    }
    if (element == "board") {
      if (auto type = attribute(attributes, "type"); type && entry_.boardType.empty()) entry_.boardType = *type;
      if (auto mapper = attribute(attributes, "mapper"); mapper && !entry_.mapper) {
        if (auto value = parseDecimal(*mapper, static_cast<std::uint64_t>(std::numeric_limits<int>::max()))) {
          entry_.mapper = static_cast<int>(*value);
        } else {
          spoil("mapper " + quoted(*mapper) + " is not a number");
        }
      }
    } else if (element == "prg" || element == "chr") {
      std::uint64_t& total = element == "prg" ? entry_.prgBytes : entry_.chrBytes;
      const auto size = attribute(attributes, "size");
      const auto bytes = size ? parseSize(*size) : std::nullopt;
      if (!bytes) {
        spoil("<" + std::string(element) + "> size " + (size ? quoted(*size) + " is not a size" : "missing"));
      } else {
        total += *bytes;  // each term is below 2^48: no overflow in any real count of elements
      }
    } else if (element == "wram" || element == "vram" || element == "chip") {
      const auto battery = attribute(attributes, "battery");
      const bool kept = battery && isTrue(*battery);
      if (kept) entry_.battery = true;
      if (element != "chip") addRam(element == "wram", kept, attributes);
    } else if (element == "pad") {
      const auto h = attribute(attributes, "h");
      const auto v = attribute(attributes, "v");
      padH_ = h && isTrue(*h);
      padV_ = v && isTrue(*v);
    }
  }

  // A <wram> (work RAM) or <vram> (character RAM) chip: its size counts
  // towards the board's RAM of its kind; one whose size cannot be read
  // leaves the board's RAM unknown.
  void addRam(bool work, bool battery, const XML_Char** attributes) {
    std::optional<std::uint64_t>& total =
        work ? (battery ? entry_.prgNvramBytes : entry_.prgRamBytes) : (battery ? entry_.chrNvramBytes : entry_.chrRamBytes);
    const auto size = attribute(attributes, "size");
    const auto bytes = size ? parseSize(*size) : std::nullopt;
    if (!bytes) {
      ramUnknown_ = true;
    } else if (total) {
      *total += *bytes;
    }
  }

  void beginEntry(const XML_Char** attributes) {
    entryDepth_ = depth_;
    entryLine_ = XML_GetCurrentLineNumber(parser_);
    entry_ = GameRecord{};
    entryProblem_.clear();
    padH_ = false;
    padV_ = false;

    if (auto system = attribute(attributes, "system")) entry_.system = *system;
    entry_.hardware = hardwareKindOfSystem(entry_.system);
    entry_.timing = timingOfSystem(entry_.system);
    // The database lists every RAM chip of a board: none listed is none there.
    entry_.prgRamBytes = entry_.prgNvramBytes = entry_.chrRamBytes = entry_.chrNvramBytes = 0;
    ramUnknown_ = false;
    if (auto dump = attribute(attributes, "dump")) entry_.dump = parseDump(*dump);

    const auto crc = attribute(attributes, "crc");
    if (!crc) {
      spoil("no crc");
    } else if (auto value = parseCrc32(*crc)) {
      entry_.crc32 = *value;
    } else {
      spoil("crc " + quoted(*crc) + " is not a CRC32");
    }
    const auto sha1 = attribute(attributes, "sha1");
    if (!sha1) {
      spoil("no sha1");
    } else if (auto value = parseSha1(*sha1)) {
      entry_.sha1 = *value;
    } else {
      spoil("sha1 " + quoted(*sha1) + " is not a SHA-1");
    }
  }

  void end() {
    if (entryDepth_ != 0 && depth_ == entryDepth_) {
      entryDepth_ = 0;
      if (!entryProblem_.empty()) {
        if (skipped_++ == 0) {
          firstSkipLine_ = entryLine_;
          firstSkipReason_ = entryProblem_;
        }
      } else {
        // h="1" is the solder pad for the horizontal arrangement of the
        // nametables, which mirrors them vertically; v="1" the other way.
        if (padH_ && !padV_) entry_.mirroring = Mirroring::kVertical;
        if (padV_ && !padH_) entry_.mirroring = Mirroring::kHorizontal;
        if (ramUnknown_) entry_.prgRamBytes = entry_.prgNvramBytes = entry_.chrRamBytes = entry_.chrNvramBytes = {};
        records_.push_back(std::move(entry_));
      }
    }
    --depth_;
  }

  std::string name_;
  XML_Parser parser_;
  std::string fatal_;

  int depth_ = 0;
  int entryDepth_ = 0;  // the depth of the open <cartridge> or <arcade>, 0 outside one
  XML_Size entryLine_ = 0;
  GameRecord entry_;
  std::string entryProblem_;
  bool padH_ = false;
  bool padV_ = false;
  bool ramUnknown_ = false;

  std::vector<GameRecord> records_;
  std::size_t skipped_ = 0;
  XML_Size firstSkipLine_ = 0;
  std::string firstSkipReason_;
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

}  // namespace

DatabaseLoad loadNstDatabase(const std::string& path) {
  NstReader reader(path);
  if (reader.failed()) return reader.result();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    reader.failWith(std::strerror(errno));
    return reader.result();
  }
  for (;;) {
    void* block = reader.buffer(kBlockSize);
    if (block == nullptr) {
      reader.failWith("out of memory");
      break;
    }
    ssize_t got;
    do {
      got = ::read(file.get(), block, kBlockSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      reader.failWith(std::strerror(errno));
      break;
    }
    reader.parseBuffer(static_cast<std::size_t>(got), got == 0);
    if (reader.failed() || got == 0) break;
  }
  return reader.result();
}

DatabaseLoad parseNstDatabase(std::string_view text, const std::string& name) {
  NstReader reader(name);
  std::size_t offset = 0;
  while (!reader.failed()) {
    const std::size_t n = std::min(kBlockSize, text.size() - offset);
    reader.parse(text.data() + offset, n, offset + n == text.size());
    offset += n;
    if (offset == text.size()) break;
  }
  return reader.result();
}

}  // namespace quarvo

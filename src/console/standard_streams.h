#pragma once
// Standard output and standard error as byte streams beside the screen: what
// a script reads (the listing's rows) goes to the one, what goes wrong to the
// other, each exactly as given (no character set, no 80-column rows).

#include <string>
#include <string_view>

namespace quarvo {

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Writes bytes to standard output.
  virtual void out(std::string_view bytes) = 0;
  // Writes bytes to standard error.
  virtual void err(std::string_view bytes) = 0;
};

// The process's own streams (descriptors 1 and 2), unbuffered: each call is
// one write. When the reader of either has gone away (a closed pipe) the
// program ends at once, as SIGPIPE ends it (endAsSignalled); other failures
// (a full disk) drop the bytes.
class ProcessStreams final : public StandardStreams {
 public:
  void out(std::string_view bytes) override;
  void err(std::string_view bytes) override;
};

// Both streams kept in memory (tests, and runs that want the text itself).
// Standard output may also be copied to a second string as it comes.
class CapturedStreams final : public StandardStreams {
 public:
  void out(std::string_view bytes) override {
    output.append(bytes);
    if (alsoOut) alsoOut->append(bytes);
  }
  void err(std::string_view bytes) override { errors.append(bytes); }

  std::string output;
  std::string errors;
  std::string* alsoOut = nullptr;
};

}  // namespace quarvo

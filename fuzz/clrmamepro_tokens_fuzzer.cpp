// The clrmamepro tokenizer on any bytes: the tokens (and the error, if any)
// are the same whether the text comes whole or in two pieces cut where the
// first two input bytes say; every token is within the longest length.

#include <cstdlib>
#include <string>

#include "gamedb/clrmamepro_tokens.h"

using namespace quarvo;

namespace {

class Collect final : public TokenSink {
 public:
  void token(const Token& token) override {
    if (token.text.size() > Tokenizer::kLongestToken) std::abort();
    if (token.line < last) std::abort();  // lines only go forward
    last = token.line;
    text += std::to_string(static_cast<int>(token.type)) + ":" + std::to_string(token.line) + ":" +
            std::string(token.text) + "\n";
  }
  std::string text;
  std::uint64_t last = 1;
};

std::string tokensOf(const char* data, std::size_t size, std::size_t cut) {
  Tokenizer tokenizer;
  Collect sink;
  bool ok = tokenizer.feed(data, cut, sink) && tokenizer.feed(data + cut, size - cut, sink);
  if (ok) ok = tokenizer.finish(sink);
  return sink.text + (ok ? "" : "error " + tokenizer.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const char* text = reinterpret_cast<const char*>(data + 2);
  const std::size_t n = size - 2;
  const std::size_t cut = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % (n + 1);
  if (tokensOf(text, n, n) != tokensOf(text, n, cut)) std::abort();
  return 0;
}

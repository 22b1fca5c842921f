#pragma once
// Database files in XML, streamed through expat a block at a time. The root
// element says which kind of database the file is (database_kinds.h); the
// reader of that kind then gets every element, text and comment below it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gamedb/database_builder.h"
#include "gamedb/database_parser.h"

namespace quarvo {

// The attributes of an element as expat hands them over: name, value, ..., null.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** attributes) : attributes_(attributes) {}
  // The value of attribute `name`, if the element has it.
  std::optional<std::string_view> get(const char* name) const;

 private:
  const char** attributes_;
};

// What a kind's reader may ask of the parser while it reads.
class XmlContext {
 public:
  virtual ~XmlContext() = default;
  // The line the parser is on.
  virtual std::uint64_t line() const = 0;
  // Ends the reading: the file is unusable, for this reason (given a line).
  virtual void stop(const std::string& reason) = 0;
  virtual DatabaseBuilder& builder() = 0;
};

// The reading of one kind of XML database.
class XmlEntryReader {
 public:
  virtual ~XmlEntryReader() = default;
  // An element opens at `depth` (the root at 1, with its attributes).
  virtual void start(std::string_view element, const XmlAttributes& attributes, int depth) = 0;
  virtual void end(std::string_view element, int depth) = 0;
  // Character data, in pieces, and whole comments: only to a reader that
  // wants them (the parser goes faster without).
  virtual bool wantsText() const { return false; }
  virtual bool wantsComments() const { return false; }
  virtual void text(std::string_view /*piece*/) {}
  virtual void comment(std::string_view /*text*/) {}
};

// An XML database fed in blocks. With `only`, a root element of another kind
// is no database.
std::unique_ptr<DatabaseParser> makeXmlDatabaseParser(const std::string& name,
                                                      std::optional<DatabaseKind> only = std::nullopt);

}  // namespace quarvo

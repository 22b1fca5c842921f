/*
 * Streams an XML game database through expat and passes its events to the reader for that kind of
 * file. The root element selects the reader, which reports back through XmlContext: it writes to
 * the shared builder and may stop the parse. Blocks go in through feed(), and finish() must come
 * last, as it tells expat that the document is over. Once the builder has failed, no more input
 * reaches expat.
 */
#include "gamedb/xml_database.h"

#include <expat.h>

#include <cstring>
#include <limits>

#include "gamedb/database_kinds.h"

namespace quarvo {

// Walks the name and value pairs up to the closing null. The view points into memory expat owns
// and is good only during the start callback, so a reader must copy what it keeps.
std::optional<std::string_view> XmlAttributes::get(const char* name) const {
  for (std::size_t i = 0; attributes_[i] != nullptr; i += 2) {
    if (std::strcmp(attributes_[i], name) == 0) return std::string_view(attributes_[i + 1]);
  }
  return std::nullopt;
}

namespace {

class XmlDatabaseParser final : public DatabaseParser, public XmlContext {
 public:
  XmlDatabaseParser(std::string name, std::optional<DatabaseKind> only)
      : name_(std::move(name)), only_(only), builder_(only.value_or(DatabaseKind::kNstDatabase)),
        parser_(XML_ParserCreate(nullptr)) {
    // With the builder failed from the outset, parse() returns before it can use the null parser.
    if (parser_ == nullptr) {
      builder_.fail("the XML parser could not be made");
      return;
    }
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlDatabaseParser::onStart, &XmlDatabaseParser::onEnd);
  }
  ~XmlDatabaseParser() override {
    if (parser_ != nullptr) XML_ParserFree(parser_);
  }
  // A copy would free the same expat parser twice, and expat's user data would still point at the
  // first object.
  XmlDatabaseParser(const XmlDatabaseParser&) = delete;
  XmlDatabaseParser& operator=(const XmlDatabaseParser&) = delete;

  void feed(const char* data, std::size_t n) override { parse(data, n, false); }
  bool failed() const override { return builder_.failed(); }
  DatabaseLoad finish() override {
    // Even with no bytes left, this final call is what makes expat report an empty document or an
    // unclosed element.
    parse("", 0, true);
    return builder_.finish(name_);
  }

  std::uint64_t line() const override { return XML_GetCurrentLineNumber(parser_); }
  // The reason is recorded before expat is stopped: XML_Parse then returns an error, and
  // noteXmlError() keeps the reason already there. XML_FALSE means the parse cannot be resumed.
  void stop(const std::string& reason) override {
    builder_.fail("line " + std::to_string(line()) + ": " + reason);
    XML_StopParser(parser_, XML_FALSE);
  }
  DatabaseBuilder& builder() override { return builder_; }

 private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlDatabaseParser*>(self)->start(name, attributes);
  }
  static void XMLCALL onEnd(void* self, const XML_Char* name) { static_cast<XmlDatabaseParser*>(self)->end(name); }
  static void XMLCALL onText(void* self, const XML_Char* text, int n) {
    auto* parser = static_cast<XmlDatabaseParser*>(self);
    if (parser->reader_) parser->reader_->text(std::string_view(text, static_cast<std::size_t>(n)));
  }
  static void XMLCALL onComment(void* self, const XML_Char* text) {
    auto* parser = static_cast<XmlDatabaseParser*>(self);
    if (parser->reader_) parser->reader_->comment(text);
  }

  void parse(const char* data, std::size_t n, bool last) {
    if (failed()) return;
    // expat counts in int; blocks are far smaller, but a caller's need not be.
    while (n > 0 || last) {
      // Half the int range keeps the cast safe. A last block of 3221225472 bytes goes in as three
      // pieces of 1073741823 and one of 3, and only that fourth is marked final.
      const std::size_t piece = std::min<std::size_t>(n, std::numeric_limits<int>::max() / 2);
      const bool final = last && piece == n;
      if (XML_Parse(parser_, data, static_cast<int>(piece), final ? 1 : 0) != XML_STATUS_OK) {
        noteXmlError();
        return;
      }
      data += piece;
      n -= piece;
      // A final call may have n == 0, so the loop condition alone would never end it.
      if (final) return;
    }
  }

  void noteXmlError() {
    if (failed()) return;  // stopped by a reader, with its own reason
    builder_.fail("line " + std::to_string(line()) + ": " + XML_ErrorString(XML_GetErrorCode(parser_)));
  }

  // The root element chooses the kind.
  bool chooseKind(std::string_view root) {
    for (const DatabaseKindRow& row : databaseKinds()) {
      if (row.rootElement == nullptr || root != row.rootElement) continue;
      if (only_ && row.kind != *only_) break;
      // Assigning keeps the object's address, so the reference a reader takes from builder() stays
      // good; doing it after the reader is made would discard anything the reader had already put
      // there.
      builder_ = DatabaseBuilder(row.kind);
      reader_ = row.xmlReader(*this);
      // These handlers are set only now, so comments ahead of the root element reach no reader.
      if (reader_->wantsText()) XML_SetCharacterDataHandler(parser_, &XmlDatabaseParser::onText);
      if (reader_->wantsComments()) XML_SetCommentHandler(parser_, &XmlDatabaseParser::onComment);
      return true;
    }
    stop("not a game database (the root element is <" + std::string(root) + ">)");
    return false;
  }

  void start(const XML_Char* name, const XML_Char** attributes) {
    ++depth_;
    const std::string_view element(name);
    if (depth_ == 1 && !chooseKind(element)) return;
    // The check matters after a refused root, since expat may still deliver a few callbacks once
    // stopped.
    if (reader_) reader_->start(element, XmlAttributes(attributes), depth_);
  }

  void end(const XML_Char* name) {
    // The depth drops only after the reader is told, so an element's start and end carry the same
    // number.
    if (reader_) reader_->end(name, depth_);
    --depth_;
  }

  std::string name_;
  std::optional<DatabaseKind> only_;
  DatabaseBuilder builder_;
  XML_Parser parser_;
  std::unique_ptr<XmlEntryReader> reader_;
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<DatabaseParser> makeXmlDatabaseParser(const std::string& name, std::optional<DatabaseKind> only) {
  return std::make_unique<XmlDatabaseParser>(name, only);
}

}  // namespace quarvo

#pragma once
// The kinds of database file, a row each: how a file of the kind is
// recognised (its root element, or its first token), the reader that reads
// it, and what its records are found by. A new kind is a reader file and a
// row here.

#include <memory>
#include <span>

#include "gamedb/game_database.h"

namespace quarvo {

class XmlContext;
class XmlEntryReader;
class DatabaseBuilder;
class TokenReader;

struct DatabaseKindRow {
  DatabaseKind kind;
  const char* name;         // as databaseKindName gives it
  const char* rootElement;  // an XML kind: its root element; else nullptr
  const char* firstToken;   // a text kind: its first token; else nullptr
  std::unique_ptr<XmlEntryReader> (*xmlReader)(XmlContext& context);
  std::unique_ptr<TokenReader> (*tokenReader)(DatabaseBuilder& builder);
  const char* keyedOn;      // what its records are found by, in words
};

std::span<const DatabaseKindRow> databaseKinds();
const DatabaseKindRow& databaseKindRow(DatabaseKind kind);

}  // namespace quarvo

#pragma once
// The reader of DAT files in clrmamepro's text form:
//
//   clrmamepro (
//       name "Nintendo - Nintendo Entertainment System"
//       version 20260101-000000
//       header "No-Intro_NES.xml"          (a header skipper: headerless sums)
//   )
//   game (
//       name "10-Yard Fight (USA, Europe)"
//       rom ( name "10-Yard Fight (USA, Europe).nes" size 40976 crc C986CDA2 md5 ... sha1 ... )
//       rom ( name "10-Yard Fight (USA, Europe).unh" size 40960 crc ... sha1 ... flags verified )
//   )
//
// Blocks are a name and "(", then names with a value each (a word or a
// string) or with a block of their own, then ")". Each rom of a game (or
// machine, or resource) is one entry (dat_entry.h); its state is given by
// "status" or "flags". Other blocks and names are passed over. The file is
// unusable when its first token is not "clrmamepro", when a "(" has no name
// or is not closed, or a ")" has no "("; a rom whose values cannot be read
// is left out.

#include <memory>

namespace quarvo {

class DatabaseBuilder;
class TokenReader;

std::unique_ptr<TokenReader> makeClrmameproReader(DatabaseBuilder& builder);

}  // namespace quarvo

#pragma once
// The reader of DAT files in Logiqx's XML form, as No-Intro publishes them:
//
//   <datafile>
//     <header>
//       <name>Nintendo - Nintendo Entertainment System (Headered)</name>
//       <version>20260101-000000</version>
//       <clrmamepro header="No-Intro_NES.xml"/>   (a header skipper: headerless sums)
//     </header>
//     <game name="10-Yard Fight (USA, Europe)">
//       <category>Games</category>
//       <rom name="10-Yard Fight (USA, Europe).nes" size="40976" crc="C986CDA2"
//            sha1="..." status="verified" header="4E 45 53 1A 02 01 01 08 00 00 00 00 00 00 00 00"/>
//     </game>
//   </datafile>
//
// Each <rom> of a <game> (or <machine>) is one entry (dat_entry.h). The
// edition is the header's <version>, else its <date>.

#include <memory>

namespace quarvo {

class XmlContext;
class XmlEntryReader;

std::unique_ptr<XmlEntryReader> makeLogiqxReader(XmlContext& context);

}  // namespace quarvo

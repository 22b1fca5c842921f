#pragma once
// What the game databases say an image should be: the one question that a
// mend from the databases asks, whatever databases answer it. An answer
// gives the header the image should have, how long the game's data is (what
// the file holds beyond it is no part of the game: a footer, an overdump),
// and whether the file is a headerless dump (no header at all, the game's
// data from its first byte).

#include <cstdint>
#include <string>

#include "image/ines_header.h"
#include "image/rom_image.h"

namespace quarvo {

struct ImageReference {
  bool known = false;  // false: no database knows the image; nothing else is set
  // The database that answered, for messages ("NstDatabase").
  std::string source;
  // The header the databases give for the image.
  HeaderBytes header{};
  // True when the header is one a database gives whole (a NES 2.0 header)
  // and that may stand in for any header the image has. False when it is the
  // image's own header with the facts of a database that may change only
  // old-format headers put in where they fit (NstDatabase): such facts do
  // not replace a NES 2.0 header.
  bool mayChangeNes2 = false;
  // The game's bytes after the header: trainer, PRG, CHR and misc ROMs.
  std::uint64_t dataBytes = 0;
  // The file holds no header: the game's data starts at its first byte.
  bool headerless = false;
};

class ImageReferences {
 public:
  virtual ~ImageReferences() = default;
  // Requires the image open. Reads it (in one pass where the databases can
  // tell from that) and answers; throws FsError when it cannot be read.
  virtual ImageReference lookUp(RomImage& image) const = 0;
};

}  // namespace quarvo

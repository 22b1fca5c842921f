#pragma once
// The answers of a database of the NstDatabase kind (game_database.h): it
// knows an image by the sums of its PRG and CHR data, and gives the old
// format's facts (mapper, mirroring, battery, VS, sizes). An image with a
// header is looked up as the check looks it up; a file without the header's
// signature is looked up by the sums of all its bytes (a headerless dump),
// and then gets an old-format header made of the facts alone.

#include "identity/image_references.h"
#include "gamedb/game_database.h"

namespace quarvo {

class NstReferences final : public ImageReferences {
 public:
  // `database` must outlive this.
  explicit NstReferences(const GameDatabase& database) : database_(database) {}
  ImageReference lookUp(RomImage& image) const override;

 private:
  const GameDatabase& database_;
};

}  // namespace quarvo

#pragma once
// The answers of the game databases of a run (a DatabaseSet), by the
// identification every command shares (image_identity.h): nes20db's header,
// then a headered DAT's, then NstDatabase's facts in the image's own header;
// a file without the header's signature is looked up as a headerless dump,
// and data after the game (a footer, an overdump) is found by the sizes the
// databases know.

#include "gamedb/database_set.h"
#include "identity/image_references.h"

namespace quarvo {

class DatabaseReferences final : public ImageReferences {
 public:
  // `databases` must outlive this.
  explicit DatabaseReferences(const DatabaseSet& databases) : databases_(databases) {}
  ImageReference lookUp(RomImage& image) const override;

 private:
  const DatabaseSet& databases_;
};

}  // namespace quarvo

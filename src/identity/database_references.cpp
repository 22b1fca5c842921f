/*
 * Turns one image's identification against the databases into an ImageReference, copying out the
 * header it settled on, that header's source and the data size.
 */
#include "identity/database_references.h"

#include <algorithm>
#include <optional>

#include "identity/image_identity.h"

namespace quarvo {

// The header is parsed only behind a matching signature; otherwise identifyImage gets null. An
// identity without a header gives a default ImageReference, and a header no database supplied
// leaves the source empty.
ImageReference DatabaseReferences::lookUp(RomImage& image) const {
  const HeaderBytes bytes = image.headerBytes();
  std::optional<InesHeader> header;
  if (std::equal(kInesSignature.begin(), kInesSignature.end(), bytes.begin())) header = image.readHeader();
  const ImageIdentity identity = identifyImage(image, header ? &*header : nullptr, databases_);
  if (!identity.header) return {};
  const GivenHeader& given = *identity.header;
  return ImageReference{.known = true,
                        .source = given.database ? databaseKindName(given.database->table->kind()) : "",
                        .header = given.bytes,
                        .mayChangeNes2 = given.whole,
                        .dataBytes = given.dataBytes,
                        .headerless = identity.headerless};
}

}  // namespace quarvo

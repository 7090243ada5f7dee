#pragma once
// What the HEIF codec's files share over libheif: owners of the library's objects, its errors
// turned into the program's, the limits every read is held to, and the metadata of an image.
// Private to platform/heif, the only folder that includes the library's headers.

#include <libheif/heif.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/PictureCodec.h"
#include "platform/metadata/PictureMetadata.h"

namespace velto::heif {

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct EncoderDeleter {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

// Raises the program's error for a failed call of the library; pictureBytes is the memory the
// call was to fill, named when the library found none or the picture broke its limits.
void Check(const heif_error& error, uint64_t pictureBytes = 0);

// A context for reading, with the limits and the decoder threads every read has.
Context NewReadingContext();

// The boxes of the file at path (its pictures are not decoded), or of size bytes at data, which
// must outlive the context; raises EFOpenError for a file that cannot be opened, and the
// library's error when the boxes are no HEIF file's.
Context ReadFile(const std::string& path);
Context ReadMemory(const uint8_t* data, size_t size);

// The primary image of a context read, or the error.
Handle PrimaryImage(heif_context* context);

// The facts of a primary image from its boxes.
PictureInfo InfoOf(const heif_image_handle* primary);

// Refuses an image beyond the pixel ceiling before it is decoded, by the size it is shown at (its
// ispe size cut by its crop). The decoder makes the size its coded stream declares, and libheif
// refuses one that differs from the ispe size.
void CheckImagePixels(const heif_image_handle* image, int channels);

// The EXIF block, the XMP packet and the colour profile stored for an image.
PictureMetadata MetadataOf(const heif_image_handle* image);

}  // namespace velto::heif

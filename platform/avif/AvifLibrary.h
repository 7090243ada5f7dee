#pragma once
// What the AVIF codec's files share over libavif: owners of the library's objects, its results
// turned into the program's errors, the decoder with the limits every read is held to, and what
// a parsed file says. Private to platform/avif, the only folder that includes avif.h.

#include <avif/avif.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto::avif {

struct DecoderDeleter {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
struct EncoderDeleter {
  void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct ImageDeleter {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;
using Encoder = std::unique_ptr<avifEncoder, EncoderDeleter>;
using Image = std::unique_ptr<avifImage, ImageDeleter>;

// Raises the program's error for a result other than AVIF_RESULT_OK; diagnostic is the library's
// text of it (the decoder's or encoder's diag), pictureBytes the memory the call was to fill.
void Check(avifResult result, const char* diagnostic, uint64_t pictureBytes = 0);

// A decoder with dav1d on both cores and the pixel ceiling as the library's own limits.
Decoder NewDecoder();

// A decoder that has parsed the file at path (EFOpenError when it cannot be opened), or size
// bytes at data, which must outlive it: the boxes and the primary image's properties, no pixel.
// Raises "不是 AVIF 文件" for a file without an AVIF brand, the library's error when the boxes
// are broken or declare a picture beyond the pixel ceiling.
Decoder ParseFile(const std::string& path, bool withMetadata);
Decoder ParseMemory(const uint8_t* data, size_t size);

// The EXIF orientation that turns the stored picture as its rotation (irot) and mirror (imir)
// do, rotation first; 1 without them.
int OrientationOf(const avifImage& image);

// The facts of a parsed file: the size upright, as the reader gives its rows.
PictureInfo InfoOf(const avifDecoder& decoder);

}  // namespace velto::avif

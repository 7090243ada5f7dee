#pragma once
// Writing a WebP file: lossy at a quality or lossless, with alpha, and the metadata as chunks.

#include "platform/graphics/PictureCodec.h"

namespace velto {

// A PictureWriter. Pixels of format Bgra32 keep their alpha when options.kind has alpha; a grey
// kind is written in colour, as WebP has no grey pictures.
void WriteWebp(const Dib& pixels, const PictureWriteOptions& options, TStream& out);

}  // namespace velto

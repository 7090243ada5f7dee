#pragma once
// The encoder's settings and the import of pixels into its picture, shared by still pictures and
// animations. Private to platform/webp.

#include "platform/graphics/PictureCodec.h"
#include "platform/webp/WebpLibrary.h"

namespace velto::webp {

// The encoder's configuration for options: lossy at options.quality or lossless.
WebPConfig EncoderConfig(const PictureWriteOptions& options);

// Fills picture with pixels (Bgr24 or Bgra32), keeping alpha only when withAlpha.
void ImportPixels(const Dib& pixels, bool withAlpha, WebPPicture* picture);

}  // namespace velto::webp

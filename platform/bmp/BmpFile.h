#pragma once
// Windows BMP files: reading every variant a user meets and writing a Dib's own format.

#include <cstddef>
#include <cstdint>

#include "platform/bmp/Dib.h"
#include "platform/core/Streams.h"

namespace velto {

// Decodes a whole BMP file image (file header first). Anything malformed raises
// EInvalidGraphic "位图图像无效"; nothing is ever read outside [data, data + size).
// The Dib keeps the file's own form where it has one: 1-, 4- and 8-bit indices with the colour
// table as given (2-bit indices widen to Bits4, run-length data decodes to Bits4/Bits8 with
// skipped pixels at index 0), 16-bit 5-5-5 and 5-6-5 as stored, other 16-bit masks as Bgr24,
// 24-bit as Bgr24, 32-bit as Bgra32 (without masks the fourth byte as stored; with masks but no
// alpha mask, alpha 0). Colour profiles are not applied. What a file may declare is bounded
// before the raster is taken: a run-length picture of more than 256 pixels for each byte of its
// data is invalid, and a picture above kMaxPicturePixels raises EOutOfMemory.
Dib ReadBmp(const uint8_t* data, size_t size);

// Writes the Dib as a BMP file: a 40-byte info header, the colour table for indexed formats,
// BI_BITFIELDS masks for 16-bit 565, rows bottom-up. An empty Dib raises EInvalidGraphic.
void WriteBmp(const Dib& dib, TStream& stream);

}  // namespace velto

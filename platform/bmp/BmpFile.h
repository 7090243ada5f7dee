#pragma once
// Windows BMP files: reading every variant a user meets and writing a Dib's own format.

#include <cstddef>
#include <cstdint>

#include "platform/bmp/Dib.h"
#include "platform/core/Streams.h"

namespace velto {

// Decodes a whole BMP file image (file header first). Anything malformed raises
// EInvalidGraphic "位图图像无效"; nothing is ever read outside [data, data + size).
Dib ReadBmp(const uint8_t* data, size_t size);

// Writes the Dib as a BMP file: a 40-byte info header, the colour table for indexed formats,
// BI_BITFIELDS masks for 16-bit 565, rows bottom-up.
void WriteBmp(const Dib& dib, TStream& stream);

}  // namespace velto

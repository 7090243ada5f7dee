#pragma once
// What a PNG's chunks before its pixel data tell, shared by the header-only look and the reader.

#include "platform/graphics/PictureCodec.h"
#include "platform/png/PngLibrary.h"

namespace velto::png {

// Reads the chunks up to the first IDAT; false when libpng failed (see PngLibrary.h).
bool ReadHeaderChunks(png_structp png, png_infop info);

// The picture's facts from what ReadHeaderChunks read.
PictureInfo InfoOf(png_structp png, png_infop info);

}  // namespace velto::png

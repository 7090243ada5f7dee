#pragma once
// How a TIFF's first directory lays out its pixels, shared by the header-only look and the reader.

#include <cstdint>

#include "platform/graphics/PictureCodec.h"
#include "platform/tiff/TiffLibrary.h"

namespace velto::tiff {

struct Layout {
  PictureInfo info;
  uint16_t photometric = 0;
  uint16_t samples = 1;         // per pixel, extra samples included
  uint16_t bits = 8;            // per sample
  int alphaSample = -1;         // the index of the alpha sample in a pixel; -1 for none
  bool associatedAlpha = false; // the colour samples are premultiplied by it
  bool tiled = false;
  uint32_t tileWidth = 0;       // pixels, for a tiled file
  uint32_t tileHeight = 0;
  // The samples are read as they are stored and converted here (8 or 16 bits, grey, RGB or CMYK,
  // one plane, or JPEG's YCbCr converted by the codec); any other layout goes through the
  // library's RGBA interface, which knows them all.
  bool direct = false;
};

// The TIFF signature, either byte order, classic or BigTIFF.
bool IsTiffSignature(const uint8_t* head, int64_t bytes);

// The layout of the file's current directory. For a JPEG-compressed YCbCr file, asks the codec
// for RGB samples, so that it must be called once before pixels are read.
Layout ReadLayout(TIFF* tiff);

}  // namespace velto::tiff

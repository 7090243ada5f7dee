#pragma once
// TIFF files written by libtiff for the tests, with every sample a known function of its place,
// and the rows the reader is to make of them.

#include <cstdint>
#include <string>

#include "platform/bmp/Dib.h"
#include "platform/graphics/PictureCodec.h"
#include "support/DibDifference.h"

namespace velto::test {

// What a fixture stores. Samples are smooth in x and y (so that JPEG keeps them close) and, at 16
// bits, carry low bits on both sides of each rounding point.
struct TiffLayoutSpec {
  const char* name = "";
  uint16_t photometric = 2;  // PHOTOMETRIC_RGB
  uint16_t bits = 8;
  uint16_t samples = 3;
  int extra = -1;            // EXTRASAMPLE_* of the last sample; -1 for none
  uint16_t compression = 1;  // COMPRESSION_NONE
  bool separatePlanes = false;
  uint32_t tile = 0;         // square tiles of this side; 0 for strips of 5 rows
  uint16_t orientation = 1;
  int width = 54;
  int height = 13;
};

// Sample s of pixel (x, y) as stored (premultiplied when the alpha is associated).
uint32_t StoredSample(const TiffLayoutSpec& spec, int x, int y, int s);

// Writes the fixture to path.
void WriteTiffFixture(const TiffLayoutSpec& spec, const std::string& path);

// The rows a reader is to give for it, by the rules the reader states, computed in floating point:
// Bgra32 when it has an alpha, else Bgr24.
Dib ExpectedRows(const TiffLayoutSpec& spec);

// Every row of the file at path through TiffReader, in strips of 5 rows.
Dib ReadTiffRows(const std::string& path);


}  // namespace velto::test

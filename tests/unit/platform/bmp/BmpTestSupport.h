#pragma once
// Shared by the BMP tests: corpus paths, ImageMagick as an independent decoder, a plain
// rendering of any Dib to RGBA, and a builder for hand-made files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bmp/Dib.h"
#include "support/TempDir.h"

namespace velto::test {

std::filesystem::path BmpSuiteDir();
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

using TempDir = velto::testing::TempDir;

// Any image file ImageMagick reads, as 8-bit RGBA rows top-down. Fails the test (and returns an
// empty vector) when convert fails or the result is not width x height.
std::vector<uint8_t> DecodeWithImageMagick(const std::filesystem::path& image, int width, int height,
                                           const TempDir& scratch);

// The Dib's pixels as 8-bit RGBA. Indexed pixels go through the colour table (an index outside
// it fails the test); 5- and 6-bit channels scale as v * 255 / max, rounded; 24-bit pixels are
// opaque; 32-bit pixels carry their fourth byte as alpha.
std::vector<uint8_t> RenderRgba(const Dib& dib);

// The index of an indexed pixel.
unsigned IndexAt(const Dib& dib, int x, int y);

struct RgbaCompare {
  int tolerance = 0;                 // per channel
  bool compareAlpha = false;         // otherwise only colour is compared
  bool skipClearInReference = true;  // pixels with alpha 0 in the reference are undefined
};

// An empty string when the images agree, else the number of differing pixels and the first one.
std::string CompareRgba(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width,
                        const RgbaCompare& how);

// ---- hand-made files

// Everything of a BMP file that the tests vary. bfSize and bfOffBits come out right unless
// patched afterwards.
struct BmpFixture {
  uint32_t headerBytes = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  // Red, green, blue (and alpha): inside headers of 52 bytes and more, after a 40-byte header.
  std::vector<uint32_t> masks;
  std::vector<RGBQuad> table;   // quads, or triples under a 12-byte header
  std::vector<uint8_t> gap;     // bytes between the table and the pixels
  std::vector<uint8_t> pixels;  // exactly as they stand in the file
};

std::vector<uint8_t> BuildBmp(const BmpFixture& fixture);

// Byte offsets of header fields, for patching files.
inline constexpr size_t kBfSizeAt = 2;
inline constexpr size_t kBfOffBitsAt = 10;
inline constexpr size_t kBiSizeImageAt = 34;  // headers of 40 bytes and more
void Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// A grey colour table of n entries: entry i is (i, i, i).
std::vector<RGBQuad> GreyTable(size_t n);

}  // namespace velto::test

#pragma once
// PNG files made for the tests with libpng: any colour type, bit depth and interlacing, with the
// sample values a function gives, and chunks made byte by byte for the broken files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velto::test {

struct PngFixture {
  int width = 13;
  int height = 11;
  int colorType = 2;  // as in IHDR: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  // The stored value of channel c of pixel (x, y): a palette index, or a grey, red, green, blue
  // or alpha sample below 2^bitDepth.
  std::function<unsigned(int x, int y, int c)> sample;
  std::vector<uint8_t> palette;       // red, green, blue per entry
  std::vector<uint8_t> paletteAlpha;  // the tRNS chunk of a palette picture, empty for none
  std::vector<unsigned> transparent;  // the tRNS colour of grey (1 value) or RGB (3 values)
  // Metadata chunks, before or after the pixel data.
  std::vector<uint8_t> exif;
  std::string xmp;  // stored as an iTXt chunk
  bool metadataAfterPixels = false;
  int zlibLevel = 6;
};

// Samples a pixel of colorType has (1 for a palette index).
int SamplesOf(int colorType);

// The file's bytes; an empty vector when libpng refused the fixture.
std::vector<uint8_t> EncodePng(const PngFixture& fixture);

// A chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data);
// The signature and an IHDR chunk.
std::string PngHead(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced);
// data deflated into a zlib stream.
std::string Deflate(const std::string& data);

// A side x side 1-bit grey picture of zeros, as small as deflate makes it.
std::string BlankPng(uint32_t side, bool interlaced);

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace velto::test

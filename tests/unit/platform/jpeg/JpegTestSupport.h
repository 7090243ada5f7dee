#pragma once
// Shared by the JPEG tests: corpus paths, a scratch folder, djpeg as the reference decoder,
// and plain RGB renderings of decoded bitmaps.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "support/TempDir.h"

namespace velto::test {

std::filesystem::path JpegCorpusDir();
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

using TempDir = velto::testing::TempDir;

// Width x height pixels, 8-bit RGB rows top-down (grey pictures too, as r = g = b).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Reads a binary PGM (P5) or PPM (P6) of 8-bit samples; fails the test and returns an empty
// image when it is not one.
RgbImage ReadPnm(const std::filesystem::path& path);

// Runs djpeg with the given options on a file and reads its PPM/PGM output. Fails the test and
// returns an empty image when djpeg fails outright (exit 1); its warnings (exit 2) are fine.
RgbImage DecodeWithDjpeg(const std::filesystem::path& jpeg, const std::string& options, const TempDir& scratch);

// The bitmap's pixels as RGB; indexed pixels through the colour table (an index outside it
// fails the test).
RgbImage RenderRgb(const TBitmap& bitmap);

// An empty string when both have the same size and pixels, else what differs first.
std::string CompareRgb(const RgbImage& actual, const RgbImage& expected);

// The frame of a JPEG file: its SOF marker (0xC0 baseline, 0xC2 progressive, ...) and the
// number of components; marker 0 when there is none.
struct FrameInfo {
  int marker = 0;
  int components = 0;
  int width = 0;
  int height = 0;
};
FrameInfo ReadFrame(const std::vector<uint8_t>& jpeg);

}  // namespace velto::test

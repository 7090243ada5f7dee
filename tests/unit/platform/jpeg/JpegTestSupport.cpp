/*
 * Test helpers for JPEG decoding that find the corpus, read files, decode a JPEG with the djpeg
 * tool into a PNM that ReadPnm turns into packed RGB, render a decoded TBitmap into the same RGB
 * form, and compare two such images pixel by pixel. DecodeWithDjpeg and RenderRgb each yield an
 * RgbImage, so CompareRgb can set the reference decoder's result beside the program's own.
 * ReadFrame walks a JPEG's marker segments and reports its frame marker, component count and size.
 * Failures are reported to gtest without stopping the test, and the helpers then return an empty
 * image so the caller can go on.
 */
#include "JpegTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/Tools.h"

namespace velto::test {

namespace fs = std::filesystem;
using testing::ShellQuoted;

fs::path JpegCorpusDir() { return fs::path(VELTO_CORPORA_DIR) / "jpeg"; }

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened records a failure and still returns an empty vector.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RgbImage ReadPnm(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // Only the first 64 bytes at most are parsed as text, so the whole header must fit in them; the
  // samples themselves are taken from bytes.
  std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
  std::istringstream header(head);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  header >> magic >> width >> height >> maxValue;
  if ((magic != "P5" && magic != "P6") || maxValue != 255 || width <= 0 || height <= 0) {
    ADD_FAILURE() << path << " is not an 8-bit PGM/PPM";
    return {};
  }
  const size_t channels = magic == "P6" ? 3 : 1;
  // For the header "P6\n2 1\n255\n", tellg after reading 255 is 10, so the samples start at byte
  // 11.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;  // one white-space byte ends the header
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bytes.size() < start + count * channels) {
    ADD_FAILURE() << path << " is short";
    return {};
  }
  // The output always has 3 bytes per pixel; for P5 the channel offset stays 0, so the one grey
  // sample is copied into r, g and b.
  RgbImage image{width, height, std::vector<uint8_t>(count * 3)};
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < 3; ++c) image.rgb[3 * i + c] = bytes[start + i * channels + (channels == 3 ? c : 0)];
  return image;
}

RgbImage DecodeWithDjpeg(const fs::path& jpeg, const std::string& options, const TempDir& scratch) {
  const fs::path output = scratch.Path() / "djpeg-output.pnm";
  // Removing the old output keeps a file left by an earlier call from being read if djpeg writes
  // nothing.
  fs::remove(output);
  const std::string command =
      "djpeg " + options + " -pnm -outfile " + ShellQuoted(output.string()) + " " + ShellQuoted(jpeg.string()) + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // Exit status 2 is djpeg's warning code and still comes with a usable picture; -1 means the
  // command could not be run at all.
  if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) {
    ADD_FAILURE() << "djpeg failed: " << command;
    return {};
  }
  return ReadPnm(output);
}

RgbImage RenderRgb(const TBitmap& bitmap) {
  const Dib& dib = bitmap.Image();
  RgbImage image{dib.width, dib.height, std::vector<uint8_t>(3 * static_cast<size_t>(dib.width) * dib.height)};
  uint8_t* out = image.rgb.data();
  for (int y = 0; y < dib.height; ++y) {
    const uint8_t* row = dib.Row(y);
    for (int x = 0; x < dib.width; ++x, out += 3) {
      // Bgr24 rows store blue first, so the three bytes are reversed into r, g, b.
      if (dib.format == DibFormat::Bgr24) {
        out[0] = row[3 * x + 2];
        out[1] = row[3 * x + 1];
        out[2] = row[3 * x];
      } else if (dib.format == DibFormat::Bits8 && row[x] < dib.colorTable.size()) {
        const RGBQuad& q = dib.colorTable[row[x]];
        out[0] = q.rgbRed;
        out[1] = q.rgbGreen;
        out[2] = q.rgbBlue;
      } else {
        // Returns at once, leaving the remaining pixels zero.
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") cannot be rendered";
        return image;
      }
    }
  }
  return image;
}

std::string CompareRgb(const RgbImage& actual, const RgbImage& expected) {
  std::ostringstream out;
  if (actual.width != expected.width || actual.height != expected.height) {
    out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x" << expected.height;
    return out.str();
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    if (actual.rgb[i] != expected.rgb[i] || actual.rgb[i + 1] != expected.rgb[i + 1] ||
        actual.rgb[i + 2] != expected.rgb[i + 2]) {
      // Every differing pixel is counted, but only the byte offset of the first is kept.
      if (differing++ == 0) first = i;
    }
  }
  if (differing == 0) return "";
  // first is a byte offset, so dividing by 3 gives the pixel index; with width 4 and first 27,
  // pixel 9 is reported at (1, 2).
  const size_t pixel = first / 3;
  out << differing << " pixels differ; first at (" << pixel % actual.width << ", " << pixel / actual.width
      << "): " << int(actual.rgb[first]) << "," << int(actual.rgb[first + 1]) << "," << int(actual.rgb[first + 2])
      << " expected " << int(expected.rgb[first]) << "," << int(expected.rgb[first + 1]) << ","
      << int(expected.rgb[first + 2]);
  return out.str();
}

FrameInfo ReadFrame(const std::vector<uint8_t>& jpeg) {
  // Marker segments from SOI on: FF xx, then a big-endian length that counts itself.
  size_t at = 2;
  // Starting at 2 skips the SOI marker; the walk stops at the first position not holding 0xFF,
  // such as scan data after SOS, or when fewer than four bytes remain.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const int marker = jpeg[at + 1];
    const size_t length = (size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
    // C0 to CF are frame markers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // conditioning).
    const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (isFrame && at + 10 <= jpeg.size()) {
      // After the length come the precision, the height at offsets 5 to 6, the width at 7 to 8 and
      // the component count at 9; FrameInfo takes them as marker, components, width, height.
      return {marker, jpeg[at + 9], (jpeg[at + 7] << 8) | jpeg[at + 8], (jpeg[at + 5] << 8) | jpeg[at + 6]};
    }
    // Jumps over the two marker bytes and the segment, for example from 2 with length 16 to 20.
    at += 2 + length;
  }
  return {};
}

}  // namespace velto::test

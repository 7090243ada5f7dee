/*
 * Helpers shared by the BMP tests. They locate and read corpus files, decode a reference with
 * ImageMagick's convert, render any Dib to 8-bit RGBA and count RGBA differences. They also
 * assemble BMP files from a BmpFixture. BuildBmp writes zero placeholders for the pixel offset and
 * file length, then patches them with Poke32 once the table, gap and pixels are placed. RenderRgba
 * uses IndexAt for indexed formats, and its output lines up with DecodeWithImageMagick's for
 * CompareRgba.
 */
#include "BmpTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/Tools.h"

namespace velto::test {

namespace fs = std::filesystem;
using testing::ShellQuoted;

fs::path BmpSuiteDir() { return fs::path(VELTO_CORPORA_DIR) / "bmp" / "bmpsuite"; }

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // ASSERT_TRUE returns only from this helper; the caller keeps running.
  ASSERT_TRUE(out) << "cannot write " << path;
}

namespace {

// Rounds v / max to 0..255: 8 of 15 gives (2040 + 7) / 15 = 136. max must not be 0.
uint8_t Scale(unsigned v, unsigned max) { return static_cast<uint8_t>((v * 255 + max / 2) / max); }

}  // namespace

std::vector<uint8_t> DecodeWithImageMagick(const fs::path& image, int width, int height, const TempDir& scratch) {
  static int serial = 0;
  const fs::path out = scratch.Path() / ("decoded" + std::to_string(++serial) + ".rgba");
  // convert writes raw RGBA, four bytes per pixel with no header. Its error output is discarded,
  // and a nonzero status gives a recorded failure and an empty result.
  const std::string command = "convert " + ShellQuoted(image.string()) + " -depth 8 rgba:" + ShellQuoted(out.string()) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "ImageMagick could not read " << image;
    return {};
  }
  std::vector<uint8_t> rgba = ReadBytes(out);
  if (rgba.size() != static_cast<size_t>(width) * height * 4) {
    ADD_FAILURE() << image << ": ImageMagick gave " << rgba.size() << " bytes, not " << width << " x " << height;
    return {};
  }
  return rgba;
}

unsigned IndexAt(const Dib& dib, int x, int y) {
  const uint8_t* row = dib.Row(y);
  switch (dib.format) {
    // 1-bit rows put the leftmost pixel in the high bit, so x = 10 reads byte 1, bit 5. In 4-bit
    // rows the left pixel is the high nibble, so x = 3 reads byte 1's low nibble.
    case DibFormat::Bits1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case DibFormat::Bits4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default: return row[x];
  }
}

std::vector<uint8_t> RenderRgba(const Dib& dib) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(dib.width) * dib.height * 4);
  for (int y = 0; y < dib.height; ++y) {
    const uint8_t* row = dib.Row(y);
    for (int x = 0; x < dib.width; ++x) {
      // Alpha stays 255 except in Bgra32. An out-of-table index records a failure and leaves the
      // pixel opaque black.
      uint8_t r = 0, g = 0, b = 0, a = 255;
      switch (dib.format) {
        case DibFormat::Bits1:
        case DibFormat::Bits4:
        case DibFormat::Bits8: {
          const unsigned index = IndexAt(dib, x, y);
          if (index >= dib.colorTable.size()) {
            ADD_FAILURE() << "index " << index << " at (" << x << ", " << y << ") is outside a table of "
                          << dib.colorTable.size();
            break;
          }
          const RGBQuad& q = dib.colorTable[index];
          r = q.rgbRed, g = q.rgbGreen, b = q.rgbBlue;
          break;
        }
        case DibFormat::Rgb555:
        case DibFormat::Rgb565: {
          // << binds tighter than |, so this reads a little-endian 16-bit value; Rgb555 ignores
          // its top bit.
          const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
          if (dib.format == DibFormat::Rgb555) {
            r = Scale((v >> 10) & 31, 31), g = Scale((v >> 5) & 31, 31), b = Scale(v & 31, 31);
          } else {
            r = Scale(v >> 11, 31), g = Scale((v >> 5) & 63, 63), b = Scale(v & 31, 31);
          }
          break;
        }
        case DibFormat::Bgr24: b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2]; break;
        case DibFormat::Bgra32: b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2], a = row[4 * x + 3]; break;
      }
      rgba.insert(rgba.end(), {r, g, b, a});
    }
  }
  return rgba;
}

std::string CompareRgba(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int width,
                        const RgbaCompare& how) {
  if (actual.size() != expected.size())
    return "sizes differ: " + std::to_string(actual.size()) + " vs " + std::to_string(expected.size()) + " bytes";
  size_t differing = 0;
  std::ostringstream first;
  for (size_t p = 0; p < actual.size(); p += 4) {
    // A pixel differs when any compared channel is off by more than the tolerance; reference
    // pixels with alpha 0 may be skipped.
    if (how.skipClearInReference && expected[p + 3] == 0) continue;
    const int channels = how.compareAlpha ? 4 : 3;
    bool same = true;
    for (int c = 0; c < channels; ++c) same = same && std::abs(actual[p + c] - expected[p + c]) <= how.tolerance;
    if (same) continue;
    // Only the first difference is described: its position in decimal, its channels in hex.
    if (differing++ == 0) {
      first << std::hex << " first at (" << std::dec << (p / 4) % width << ", " << (p / 4) / width << "): got"
            << std::hex;
      for (int c = 0; c < 4; ++c) first << ' ' << int(actual[p + c]);
      first << ", expected";
      for (int c = 0; c < 4; ++c) first << ' ' << int(expected[p + c]);
    }
  }
  return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ;" + first.str();
}

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

}  // namespace

// at() throws std::out_of_range instead of writing past the end.
void Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> BuildBmp(const BmpFixture& s) {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'B', 'M'});
  Put32(out, 0);  // bfSize, patched below
  Put32(out, 0);  // reserved
  Put32(out, 0);  // bfOffBits, patched below
  Put32(out, s.headerBytes);
  if (s.headerBytes == 12) {
    Put16(out, static_cast<uint16_t>(s.width));
    Put16(out, static_cast<uint16_t>(s.height));
    Put16(out, s.planes);
    Put16(out, s.bitCount);
  } else {
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(s.width));
    Put32(header, static_cast<uint32_t>(s.height));
    Put16(header, s.planes);
    Put16(header, s.bitCount);
    Put32(header, s.compression);
    Put32(header, s.sizeImage);
    Put32(header, static_cast<uint32_t>(s.xPelsPerMeter));
    Put32(header, static_cast<uint32_t>(s.yPelsPerMeter));
    Put32(header, s.clrUsed);
    Put32(header, 0);  // important colours
    // Masks go inside headers longer than 40 bytes, except the 64-byte one.
    if (s.headerBytes > 40 && s.headerBytes != 64)
      for (uint32_t mask : s.masks) Put32(header, mask);
    // The 4 size bytes are already written. So a 16-byte header keeps only width, height, planes
    // and bit count, and a 52-byte one drops a fourth mask.
    header.resize(s.headerBytes - 4);  // cut to the variant, or zero-filled up to it
    out.insert(out.end(), header.begin(), header.end());
    if (s.headerBytes == 40)
      for (uint32_t mask : s.masks) Put32(out, mask);
  }
  for (const RGBQuad& q : s.table) {
    out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed});
    // Core-header tables use three bytes per entry.
    if (s.headerBytes != 12) out.push_back(q.rgbReserved);
  }
  out.insert(out.end(), s.gap.begin(), s.gap.end());
  Poke32(out, kBfOffBitsAt, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  Poke32(out, kBfSizeAt, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<RGBQuad> GreyTable(size_t n) {
  std::vector<RGBQuad> table(n);
  // Every channel of entry i is i, wrapping modulo 256.
  for (size_t i = 0; i < n; ++i) table[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  return table;
}

}  // namespace velto::test

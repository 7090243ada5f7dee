/*
 * Writes TIFF files through libtiff in which every sample is a fixed function of its position and
 * sample index, works out in floating point the BGR or BGRA rows the reader should give for them,
 * and reads a file back through TiffReader. StoredSample is shared by the writer and by
 * ExpectedRows, so both sides agree on what is stored, including colour premultiplied by an
 * associated alpha. WriteTiffFixture packs each row, one plane at a time, and writes it as tiles
 * or scanlines; ExpectedRows undoes the photometric rules and the premultiplying to get straight
 * 8-bit channels.
 */
#include "unit/platform/tiff/TiffFixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/tiff/TiffCodec.h"

namespace velto::test {

namespace {

// For example 255 at 8 bits, 15 at 4 and 65535 at 16.
uint32_t MaxOf(const TiffLayoutSpec& spec) { return (1u << spec.bits) - 1; }

// The sample before any premultiplying.
uint32_t StraightSample(const TiffLayoutSpec& spec, int x, int y, int s) {
  // Clamped to 0..255; for example x 2, y 1, s 0 gives 6 + 5 + 0 + 10 = 21.
  const uint32_t smooth = std::min(255, x * 3 + y * 5 + s * 30 + 10);
  // Multiplying by 257 maps 255 to 65535, and the added term fills the low bits: for 21 at (2, 1,
  // 0) this gives 5397 + 17 = 5414.
  if (spec.bits == 16) return std::min<uint32_t>(65535, smooth * 257 + uint32_t(x * 7 + y * 3 + s) % 200);
  // Below 8 bits only the top bits are kept: 21 at 4 bits becomes 1.
  if (spec.bits < 8) return (smooth >> (8 - spec.bits));
  return smooth;
}

// Rounds to the nearest 8-bit step; 5414 of 65535 becomes 21.
uint8_t To8(double value, uint32_t max) { return static_cast<uint8_t>(std::lround(value * 255.0 / max)); }

}  // namespace

uint32_t StoredSample(const TiffLayoutSpec& spec, int x, int y, int s) {
  const uint32_t value = StraightSample(spec, x, y, s);
  if (spec.extra != EXTRASAMPLE_ASSOCALPHA || s == spec.samples - 1) return value;
  const uint32_t alpha = StraightSample(spec, x, y, spec.samples - 1);
  // Integer division truncates: at 8 bits, a value of 100 under alpha 128 is stored as 12800 / 255
  // = 50.
  return value * alpha / MaxOf(spec);
}

void WriteTiffFixture(const TiffLayoutSpec& spec, const std::string& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  // A failed ASSERT returns from this function at once, before anything is written.
  ASSERT_NE(tiff, nullptr) << path;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, spec.orientation);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  // Only one extra sample is declared, and it is the last one.
  if (spec.extra >= 0) {
    const uint16_t extra[] = {static_cast<uint16_t>(spec.extra)};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (spec.compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
    // The input rows stay RGB and the library does the conversion to YCbCr itself.
    if (spec.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  std::vector<uint16_t> map[3];
  if (spec.photometric == PHOTOMETRIC_PALETTE) {
    // Entry i is colour (i, 255 - i, i / 2), in 16 bits that any conversion to 8 gives back exactly.
    for (uint32_t i = 0; i < (1u << spec.bits); ++i) {
      // The index is scaled to 8 bits: at 4 bits, index 7 becomes 119 and index 15 becomes 255.
      const uint32_t index8 = i * 255 / MaxOf(spec);
      map[0].push_back(uint16_t(index8 * 257));
      map[1].push_back(uint16_t((255 - index8) * 257));
      map[2].push_back(uint16_t(index8 / 2 * 257));
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  // Separate planes hold one sample each, one plane per sample; contiguous data has a single plane
  // with every sample.
  const int planes = spec.separatePlanes ? spec.samples : 1;
  const int perPlane = spec.separatePlanes ? 1 : spec.samples;
  // Packs samples [first, first + count) of row y's pixels x0 .. x0 + width - 1, MSB first below 8 bits.
  const auto pack = [&](int y, int x0, int width, int first, std::vector<uint8_t>& out) {
    // Rounds the bit count up to whole bytes and adds slack; zero-filled because the sub-byte
    // branch ORs into it.
    out.assign((size_t(width) * perPlane * spec.bits + 7) / 8 + 8, 0);
    size_t bit = 0;
    for (int x = x0; x < x0 + width; ++x)
      for (int s = first; s < first + perPlane; ++s, bit += spec.bits) {
        // Positions outside the picture, in the padding of edge tiles, are written as 0.
        const uint32_t v = x < spec.width && y < spec.height ? StoredSample(spec, x, y, s) : 0;
        if (spec.bits == 16) std::memcpy(&out[bit / 8], &v, 2);  // the library takes native order
        else if (spec.bits == 8) out[bit / 8] = uint8_t(v);
        else out[bit / 8] |= uint8_t(v << (8 - spec.bits - bit % 8));
      }
  };
  std::vector<uint8_t> buffer;
  if (spec.tile) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, spec.tile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, spec.tile);
    // TIFFTileSize depends on the tile tags set just above, so it has to come after them; rowBytes
    // is one tile row.
    std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tiff)));
    const size_t rowBytes = tile.size() / spec.tile;
    for (int plane = 0; plane < planes; ++plane)
      for (uint32_t ty = 0; ty < uint32_t(spec.height); ty += spec.tile)
        for (uint32_t tx = 0; tx < uint32_t(spec.width); tx += spec.tile) {
          for (uint32_t r = 0; r < spec.tile; ++r) {
            // A full tile width is packed even past the right edge, so every tile row is complete.
            pack(int(ty + r), int(tx), int(spec.tile), plane * perPlane, buffer);
            std::memcpy(tile.data() + r * rowBytes, buffer.data(), rowBytes);
          }
          ASSERT_GE(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, uint16_t(plane)), 0);
        }
  } else {
    // JPEG strips get 16 rows, other strips 5.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.compression == COMPRESSION_JPEG ? 16 : 5);
    for (int plane = 0; plane < planes; ++plane)
      for (int y = 0; y < spec.height; ++y) {
        pack(y, 0, spec.width, plane * perPlane, buffer);
        ASSERT_GE(TIFFWriteScanline(tiff, buffer.data(), uint32_t(y), uint16_t(plane)), 0);
      }
  }
  // The directory is written on close, so the file cannot be read until this runs.
  TIFFClose(tiff);
}

Dib ExpectedRows(const TiffLayoutSpec& spec) {
  // Only alpha extras give a Bgra32 result; any other extra sample is dropped.
  const bool alpha = spec.extra == EXTRASAMPLE_ASSOCALPHA || spec.extra == EXTRASAMPLE_UNASSALPHA;
  Dib rows;
  rows.Allocate(spec.width, spec.height, alpha ? DibFormat::Bgra32 : DibFormat::Bgr24);
  const uint32_t max = MaxOf(spec);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width; ++x) {
      double rgb[3];
      const auto sample = [&](int s) { return double(StoredSample(spec, x, y, s)); };
      // The last sample is stored straight even when alpha is associated, so this is the true
      // alpha, or full scale when there is none.
      const double a = alpha ? sample(spec.samples - 1) : max;
      switch (spec.photometric) {
        case PHOTOMETRIC_MINISBLACK:
          rgb[0] = rgb[1] = rgb[2] = sample(0);
          break;
        case PHOTOMETRIC_MINISWHITE:
          rgb[0] = rgb[1] = rgb[2] = max - sample(0);
          break;
        case PHOTOMETRIC_SEPARATED:
          // At 8 bits, C 10 with K 20 gives 245 × 235 / 255 = 225.8, rounded to 226.
          for (int c = 0; c < 3; ++c) rgb[c] = std::lround((max - sample(c)) * (max - sample(3)) / max);
          break;
        case PHOTOMETRIC_PALETTE: {
          // The map entry is rebuilt from the index in sample scale, so To8 gives back the 8-bit
          // colour the map was written with.
          const double index8 = std::floor(sample(0) * 255 / max);
          rgb[0] = index8 * max / 255, rgb[1] = (255 - index8) * max / 255, rgb[2] = std::floor(index8 / 2) * max / 255;
          break;
        }
        default:
          for (int c = 0; c < 3; ++c) rgb[c] = sample(c);
      }
      if (spec.extra == EXTRASAMPLE_ASSOCALPHA)
        for (double& c : rgb) c = a == 0 ? 0 : std::min<double>(max, std::lround(c * max / a));
      uint8_t* p = rows.Row(y) + x * channels;
      // Dib pixels are in blue-green-red order, so rgb is reversed.
      p[0] = To8(rgb[2], max), p[1] = To8(rgb[1], max), p[2] = To8(rgb[0], max);
      if (alpha) p[3] = To8(a, max);
    }
  return rows;
}

Dib ReadTiffRows(const std::string& path) {
  TiffReader reader(path);
  Dib rows;
  rows.Allocate(reader.Width(), reader.Height(), reader.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24);
  // Five rows per call with the last call cut short: 13 rows go as 5, 5 and 3.
  for (int y = 0; y < rows.height; y += 5)
    reader.ReadRows(rows.Row(y), static_cast<ptrdiff_t>(rows.RowBytes()), std::min(5, rows.height - y));
  // Called only after every row has been read.
  reader.Finish();
  return rows;
}

}  // namespace velto::test

#pragma once
// Small bitmaps for the resampler's tests: built from a function of the pixel position, read
// back as rows of values.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace velto::testing {

struct Bgr {
  uint8_t b, g, r;
};

inline std::unique_ptr<TBitmap> MakeBitmap(int width, int height, const std::function<Bgr(int x, int y)>& pixel) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const Bgr p = pixel(x, y);
      row[3 * x] = p.b;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.r;
    }
  }
  return bitmap;
}

// Grey levels, one row of the vector per bitmap row.
inline std::unique_ptr<TBitmap> MakeGrey(const std::vector<std::vector<int>>& rows) {
  return MakeBitmap(int(rows[0].size()), int(rows.size()), [&](int x, int y) {
    const auto v = uint8_t(rows[y][x]);
    return Bgr{v, v, v};
  });
}

inline std::unique_ptr<TBitmap> MakeRandom(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  return MakeBitmap(width, height, [&](int, int) {
    return Bgr{uint8_t(random()), uint8_t(random()), uint8_t(random())};
  });
}

inline std::unique_ptr<TBitmap> MakeTarget(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  return bitmap;
}

// Every byte of every row, padding left out.
inline std::vector<uint8_t> Bytes(const TBitmap& bitmap) {
  std::vector<uint8_t> bytes;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    bytes.insert(bytes.end(), row, row + 3 * size_t(bitmap.Width()));
  }
  return bytes;
}

}  // namespace velto::testing

#pragma once
// Small bitmaps for the resampler's tests: built from a function of the pixel position, read
// back as rows of values. 32-bit bitmaps hold pixels with alpha (blue, green, red, alpha).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "resample/StretchPaths.h"
#include "resample/resample.h"

namespace velto::testing {

struct Bgr {
  uint8_t b, g, r;
};

struct Bgra {
  uint8_t b, g, r, a;
};

// Bytes per pixel of a 24-bit or a 32-bit bitmap.
inline int PixelBytes(const TBitmap& bitmap) { return bitmap.PixelFormat() == pf32bit ? 4 : 3; }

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

inline std::unique_ptr<TBitmap> MakeBgra(int width, int height, const std::function<Bgra(int x, int y)>& pixel) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Bgra p = pixel(x, y);
      std::memcpy(bitmap->ScanLine(y) + 4 * x, &p, 4);
    }
  return bitmap;
}

// Random colours; a third of the pixels opaque, a third transparent, the rest anything between.
inline std::unique_ptr<TBitmap> MakeRandomBgra(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  return MakeBgra(width, height, [&](int, int) {
    const uint32_t kind = random() % 3, value = random();
    return Bgra{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                uint8_t(kind == 0 ? 255 : kind == 1 ? 0 : value >> 24)};
  });
}

// The same pixels with alpha 255.
inline std::unique_ptr<TBitmap> Opaque(const TBitmap& bgr) {
  return MakeBgra(bgr.Width(), bgr.Height(), [&](int x, int y) {
    const uint8_t* p = bgr.ScanLine(y) + 3 * x;
    return Bgra{p[0], p[1], p[2], 255};
  });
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
    bytes.insert(bytes.end(), row, row + size_t(PixelBytes(bitmap)) * size_t(bitmap.Width()));
  }
  return bytes;
}

// Empty when the bytes agree; otherwise how many differ and the first of them.
inline std::string Differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  if (got.size() != want.size()) return "sizes differ";
  size_t differing = 0, first = 0;
  for (size_t n = got.size(); n-- > 0;)
    if (got[n] != want[n]) ++differing, first = n;
  if (differing == 0) return "";
  return std::to_string(differing) + " bytes, the first at " + std::to_string(first) + ": " +
         std::to_string(got[first]) + " instead of " + std::to_string(want[first]);
}

// Every instruction set of the fast path that this processor runs.
inline std::vector<SimdLevel> AvailableLevels() {
  std::vector<SimdLevel> levels;
  for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512})
    if (SimdLevelAvailable(level)) levels.push_back(level);
  return levels;
}

inline const char* LevelName(SimdLevel level) {
  return level == SimdLevel::Avx512 ? "Avx512" : level == SimdLevel::Avx2 ? "Avx2" : "Sse2";
}

// The reference and every instruction set of the fast path, each on two threads.
inline std::vector<StretchOptions> AllPaths() {
  std::vector<StretchOptions> paths = {{StretchPath::Reference, SimdLevel::Sse2, 1}};
  for (SimdLevel level : AvailableLevels()) paths.push_back({StretchPath::Fast, level, 2});
  return paths;
}

inline std::string PathName(const ::testing::TestParamInfo<StretchOptions>& info) {
  if (info.param.path == StretchPath::Reference) return "Reference";
  return std::string("Fast") + LevelName(info.param.level);
}

// A bitmap's rows handed out as a picture made while it is read, from the top or from the
// bottom, with alpha when the bitmap has 32 bits per pixel. It fails the test when rows are asked
// for out of order, twice, past the end, by two threads at once or after it threw; failAtRow makes
// the read that reaches that row throw.
class BitmapRows final : public RowSource {
 public:
  explicit BitmapRows(const TBitmap& bitmap, int failAtRow = -1, Order order = Order::TopDown)
      : bitmap_(bitmap), failAtRow_(failAtRow), order_(order) {}

  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  Order RowOrder() const override { return order_; }
  int Channels() const override { return PixelBytes(bitmap_); }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    EXPECT_FALSE(reading_.exchange(true)) << "two reads at once";
    EXPECT_FALSE(failed_) << "read again after a failure";
    EXPECT_GT(count, 0);
    EXPECT_LE(next_ + count, Height()) << "read past the end";
    reads_.push_back(count);
    bool fail = false;
    for (int r = 0; r < count && next_ < Height(); ++r, ++next_) {
      const int y = order_ == Order::TopDown ? next_ : Height() - 1 - next_;
      if ((fail = y == failAtRow_)) break;
      std::memcpy(rows + stride * r, bitmap_.ScanLine(y), size_t(Channels()) * size_t(Width()));
      ++read_;
    }
    failed_ = fail;
    reading_ = false;
    if (fail) throw std::runtime_error("row source failed");
  }
  void SkipRows(int count) override {
    EXPECT_GE(count, 0);
    EXPECT_LE(next_ + count, Height()) << "skipped past the end";
    next_ += count;
  }
  // Rows read (not skipped) so far.
  int RowsRead() const { return read_; }
  // The rows asked for by each read, in order: each path takes its own strips.
  const std::vector<int>& Reads() const { return reads_; }

 private:
  const TBitmap& bitmap_;
  int failAtRow_;
  Order order_;
  int next_ = 0;  // rows read or skipped, in the source's order
  int read_ = 0;
  std::vector<int> reads_;
  bool failed_ = false;
  std::atomic<bool> reading_{false};
};

}  // namespace velto::testing

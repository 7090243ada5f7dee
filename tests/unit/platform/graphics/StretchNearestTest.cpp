// Nearest-neighbour drawing from a picture made as it is read: the same pixels as drawing the
// bitmap that holds its rows, whichever end the rows come from, with only the picked rows read.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/StretchBlt.h"

namespace velto {
namespace {

// Random pixels of 24 bits, or of 32 with alpha.
std::unique_ptr<TBitmap> RandomPicture(int width, int height, uint32_t seed, TPixelFormat format = pf24bit) {
  std::mt19937 random(seed);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(format);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < Dib::PixelBytesFor(width, bitmap->Image().format); ++i)
      bitmap->ScanLine(y)[i] = uint8_t(random());
  return bitmap;
}

// A bitmap's rows in the given order, counting the rows read and refusing to go back; a 32-bit
// bitmap's with alpha.
class Rows final : public RowSource {
 public:
  Rows(const TBitmap& bitmap, Order order) : bitmap_(bitmap), order_(order) {}
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  Order RowOrder() const override { return order_; }
  int Channels() const override { return bitmap_.PixelFormat() == pf32bit ? 4 : 3; }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    for (int r = 0; r < count; ++r, ++next_) {
      ASSERT_LT(next_, Height()) << "read past the end";
      const int y = order_ == Order::TopDown ? next_ : Height() - 1 - next_;
      std::memcpy(rows + stride * r, bitmap_.ScanLine(y), size_t(Channels()) * size_t(Width()));
      read_.insert(y);
    }
  }
  void SkipRows(int count) override {
    ASSERT_GE(count, 0) << "asked to go back";
    next_ += count;
  }
  const std::set<int>& RowsRead() const { return read_; }

 private:
  const TBitmap& bitmap_;
  Order order_;
  int next_ = 0;
  std::set<int> read_;
};

// source drawn by StretchNearest into a new bitmap of the format and size, its rows read in order.
std::unique_ptr<TBitmap> Drawn(const TBitmap& source, int width, int height, TPixelFormat format,
                               RowSource::Order order, std::set<int>* rowsRead = nullptr) {
  auto drawn = std::make_unique<TBitmap>();
  drawn->SetPixelFormat(format);
  drawn->SetSize(width, height);
  Rows rows(source, order);
  StretchNearest(rows, drawn->Image());
  if (rowsRead) *rowsRead = rows.RowsRead();
  return drawn;
}

std::string Difference(const TBitmap& got, const TBitmap& want) {
  for (int y = 0; y < want.Height(); ++y)
    if (std::memcmp(got.ScanLine(y), want.ScanLine(y), want.RowBytes()) != 0) return "row " + std::to_string(y);
  return "";
}

TEST(StretchNearest, SameAsDrawingTheWholeBitmapReadingOnlyPickedRows) {
  const struct {
    int srcWidth, srcHeight, dstWidth, dstHeight;
  } sizes[] = {
      {1, 1, 1, 1},     {1, 1, 7, 3},       {2, 3, 3, 2},         {17, 3, 2, 1033},
      {3, 17, 1033, 2}, {1031, 1201, 17, 2}, {1201, 1003, 641, 483}, {643, 479, 1201, 1001},
  };
  uint32_t seed = 1;
  for (const auto& c : sizes) {
    const auto source = RandomPicture(c.srcWidth, c.srcHeight, seed++);
    for (const TPixelFormat format : {pfDevice, pf8bit}) {
      TBitmap want;
      want.SetPixelFormat(format);
      want.SetSize(c.dstWidth, c.dstHeight);
      want.Canvas().StretchDraw(want.Canvas().ClipRect(), *source);
      std::set<int> picked;  // the source rows under the target rows' centres
      for (int j = 0; j < c.dstHeight; ++j) picked.insert(int((2 * int64_t(j) + 1) * c.srcHeight / (2 * c.dstHeight)));
      for (const RowSource::Order order : {RowSource::Order::TopDown, RowSource::Order::BottomUp}) {
        SCOPED_TRACE(::testing::Message() << c.srcWidth << "x" << c.srcHeight << " to " << c.dstWidth << "x"
                                          << c.dstHeight << (format == pf8bit ? ", paletted" : "")
                                          << (order == RowSource::Order::TopDown ? ", from the top" : ", from the bottom"));
        std::set<int> rowsRead;
        EXPECT_EQ(Difference(*Drawn(*source, c.dstWidth, c.dstHeight, format, order, &rowsRead), want), "");
        EXPECT_EQ(rowsRead, picked);
      }
    }
  }
}

// A picture with alpha keeps it in a 32-bit target, each target pixel the source pixel under its
// centre; a 24-bit target takes the same pixels' colours.
TEST(StretchNearest, KeepsAlphaInThirtyTwoBits) {
  const struct {
    int srcWidth, srcHeight, dstWidth, dstHeight;
  } sizes[] = {{1, 1, 3, 2}, {54, 13, 17, 40}, {17, 40, 54, 13}, {1031, 3, 7, 1}};
  uint32_t seed = 1;
  for (const auto& c : sizes) {
    const auto source = RandomPicture(c.srcWidth, c.srcHeight, seed++, pf32bit);
    for (const TPixelFormat format : {pf32bit, pf24bit}) {
      for (const RowSource::Order order : {RowSource::Order::TopDown, RowSource::Order::BottomUp}) {
        SCOPED_TRACE(::testing::Message() << c.srcWidth << "x" << c.srcHeight << " to " << c.dstWidth << "x"
                                          << c.dstHeight << (format == pf32bit ? ", 32 bits" : ", 24 bits")
                                          << (order == RowSource::Order::TopDown ? ", from the top" : ", from the bottom"));
        const auto got = Drawn(*source, c.dstWidth, c.dstHeight, format, order);
        const size_t bytes = format == pf32bit ? 4 : 3;
        for (int j = 0; j < c.dstHeight; ++j)
          for (int i = 0; i < c.dstWidth; ++i) {
            const int sx = int((2 * int64_t(i) + 1) * c.srcWidth / (2 * c.dstWidth));
            const int sy = int((2 * int64_t(j) + 1) * c.srcHeight / (2 * c.dstHeight));
            ASSERT_EQ(std::memcmp(got->ScanLine(j) + bytes * i, source->ScanLine(sy) + 4 * sx, bytes), 0)
                << "pixel " << i << "," << j;
          }
      }
    }
  }
}

}  // namespace
}  // namespace velto

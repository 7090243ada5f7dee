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

std::unique_ptr<TBitmap> RandomPicture(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < 3 * size_t(width); ++i) bitmap->ScanLine(y)[i] = uint8_t(random());
  return bitmap;
}

// A bitmap's rows in the given order, counting the rows read and refusing to go back.
class Rows final : public RowSource {
 public:
  Rows(const TBitmap& bitmap, Order order) : bitmap_(bitmap), order_(order) {}
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  Order RowOrder() const override { return order_; }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    for (int r = 0; r < count; ++r, ++next_) {
      ASSERT_LT(next_, Height()) << "read past the end";
      const int y = order_ == Order::TopDown ? next_ : Height() - 1 - next_;
      std::memcpy(rows + stride * r, bitmap_.ScanLine(y), 3 * size_t(Width()));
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
        TBitmap got;
        got.SetPixelFormat(format);
        got.SetSize(c.dstWidth, c.dstHeight);
        Rows rows(*source, order);
        StretchNearest(rows, got.Image());
        EXPECT_EQ(Difference(got, want), "");
        EXPECT_EQ(rows.RowsRead(), picked);
      }
    }
  }
}

}  // namespace
}  // namespace velto

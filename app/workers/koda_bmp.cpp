// The BMP resize workers of unit koda. Neither grade holds the picture whole: the rows go from the
// file into the drawing or the resampler's first pass, in the file's own order.

#include <algorithm>
#include <memory>
#include <string>

#include "app/workers/koda.h"
#include "app/workers/koda_support.h"
#include "platform/bmp/BmpRowReader.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/graphics/StretchBlt.h"

namespace velto {

namespace {

// A BMP file's rows as blue-green-red colours, the bytes a bitmap loaded from the file and set to
// 24 bits holds.
class BmpRows final : public RowSource {
 public:
  explicit BmpRows(bmp::BmpRowReader& reader) : reader_(reader) {
    const bmp::BmpLayout& layout = reader.Layout();
    // A 24-bit row's pixels are its colours already; any other is read into a strip of its own
    // format and expanded from there.
    if (layout.format == DibFormat::Bgr24) return;
    strip_.colorTable = layout.colorTable;
    strip_.Allocate(layout.width, std::min(kStripRows, layout.height), layout.format);
  }

  int Width() const override { return reader_.Layout().width; }
  int Height() const override { return reader_.Layout().height; }
  Order RowOrder() const override { return reader_.Layout().topDown ? Order::TopDown : Order::BottomUp; }

  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override {
    if (strip_.Empty()) return reader_.ReadRows(rows, stride, count);
    for (int done = 0; done < count;) {
      const int n = std::min(strip_.height, count - done);
      reader_.ReadRows(strip_.Row(0), static_cast<ptrdiff_t>(strip_.RowBytes()), n);
      for (int i = 0; i < n; ++i) ReadPixelsBgr(strip_, i, 0, strip_.width, rows + (done + i) * stride);
      done += n;
    }
  }

  void SkipRows(int count) override { reader_.SkipRows(count); }

 private:
  static constexpr int32_t kStripRows = 16;

  bmp::BmpRowReader& reader_;
  Dib strip_;  // rows of the file's own format, when they need expanding
};

}  // namespace

void ResizeBmpFast(const std::string& name, const WorkerSettings& settings) {
  const int target = TargetSize(settings.sizeText);
  bmp::BmpRowReader reader(name);
  BmpRows rows(reader);
  auto bitmap = koda::NewBitmap(ScaledSize(rows.Width(), rows.Height(), target));
  // Only the rows under the target rows' centres are read; the others are passed over unread.
  StretchNearest(rows, bitmap->Image());
  bitmap->SaveToFile(OutputPath(settings.outputPrefix, name));
}

void ResizeBmpQuality(const std::string& name, const WorkerSettings& settings) {
  const int target = TargetSize(settings.sizeText);
  bmp::BmpRowReader reader(name);
  BmpRows rows(reader);
  const std::unique_ptr<TBitmap> resized = koda::NewBitmap(ScaledSize(rows.Width(), rows.Height(), target));
  koda::StretchWithFilter(rows, *resized, koda::kLanczos3FilterIndex);
  resized->SaveToFile(OutputPath(settings.outputPrefix, name));
}

}  // namespace velto

#include "app/workers/BmpRows.h"

#include <algorithm>

#include "platform/graphics/PixelConvert.h"

namespace velto {

namespace {

constexpr int32_t kStripRows = 16;

}  // namespace

BmpRows::BmpRows(const std::string& fileName) : reader_(fileName) {
  const bmp::BmpLayout& layout = reader_.Layout();
  // A 24-bit row's pixels are its colours already; any other is read into a strip of its own
  // format and expanded from there.
  if (layout.format == DibFormat::Bgr24) return;
  strip_.colorTable = layout.colorTable;
  strip_.Allocate(layout.width, std::min(kStripRows, layout.height), layout.format);
}

void BmpRows::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  if (strip_.Empty()) return reader_.ReadRows(rows, stride, count);
  for (int done = 0; done < count;) {
    const int n = std::min(strip_.height, count - done);
    reader_.ReadRows(strip_.Row(0), static_cast<ptrdiff_t>(strip_.RowBytes()), n);
    for (int i = 0; i < n; ++i) ReadPixelsBgr(strip_, i, 0, strip_.width, rows + (done + i) * stride);
    done += n;
  }
}

}  // namespace velto

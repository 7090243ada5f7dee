/*
 * Gives row sources a default way to skip rows by reading and discarding them. It also reads a
 * whole source into one top-down raster whose format follows its channel count.
 */
#include "platform/graphics/RowSource.h"

#include <algorithm>

#include "platform/core/Memory.h"

namespace velto {

void RowSource::SkipRows(int count) {
  if (count <= 0) return;
  constexpr int kScratchRows = 16;
  const size_t rowBytes = size_t(Channels()) * size_t(std::max(Width(), 0));
  // The scratch area holds at most 16 rows, or fewer when fewer are skipped; 40 rows are read as
  // 16, 16 and 8.
  const auto scratch = AllocateUninitialized(CheckedAllocationSize(rowBytes, uint64_t(std::min(count, kScratchRows))));
  for (int done = 0; done < count;) {
    const int rows = std::min(kScratchRows, count - done);
    ReadRows(scratch.get(), ptrdiff_t(rowBytes), rows);
    done += rows;
  }
}

DibFormat FormatOfRows(const RowSource& source) {
  return source.Channels() == 4 ? DibFormat::Bgra32 : DibFormat::Bgr24;
}

Dib ReadWholePicture(RowSource& source) {
  Dib picture;
  picture.Allocate(source.Width(), source.Height(), FormatOfRows(source));
  const ptrdiff_t stride = static_cast<ptrdiff_t>(picture.RowBytes());
  // Bottom-up sources fill from the last raster row with a negative stride, so the result is
  // top-down either way.
  if (source.RowOrder() == RowSource::Order::TopDown)
    source.ReadRows(picture.Row(0), stride, picture.height);
  else
    source.ReadRows(picture.Row(picture.height - 1), -stride, picture.height);
  return picture;
}

}  // namespace velto

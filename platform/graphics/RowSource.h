#pragma once
// A picture handed out as it is made, a strip of rows at a time, so that it never has to be
// whole in memory: a JPEG decoded strip by strip, a BMP read from its file, a GIF frame's
// indices looked up in its colours.

#include <cstddef>
#include <cstdint>

#include "platform/bmp/Dib.h"

namespace velto {

class RowSource {
 public:
  // The order the rows come in: from the top, or from the bottom row up (as BMP files store them).
  enum class Order { TopDown, BottomUp };

  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual Order RowOrder() const { return Order::TopDown; }
  // Bytes per pixel of the rows: 3 (blue, green, red) or 4 (blue, green, red and a straight,
  // not premultiplied, alpha).
  virtual int Channels() const { return 3; }
  // Writes the next count rows in the source's order, Channels() bytes per pixel,
  // the i-th at rows + i * stride (stride may be negative). Every row is read or skipped once, in
  // order, perhaps on other threads but never on two at once; after a call has thrown, none follows.
  virtual void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) = 0;
  // Passes over the next count rows. A source that can seek overrides it; this one reads the rows
  // a few at a time into a scratch area and drops them.
  virtual void SkipRows(int count);
};

// The format of a raster that holds source's rows: Bgra32 for 4 channels, Bgr24 for 3.
DibFormat FormatOfRows(const RowSource& source);

// Every row source makes, top-down, in one raster of its format (EOutOfMemory when too large).
Dib ReadWholePicture(RowSource& source);

}  // namespace velto

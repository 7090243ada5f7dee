#pragma once
// A BMP file's rows as blue-green-red colours, the bytes a bitmap loaded from the file and set to
// 24 bits holds, read from the file as they are asked for: the picture is never whole in memory.

#include <string>

#include "platform/bmp/BmpRowReader.h"
#include "platform/graphics/RowSource.h"

namespace velto {

class BmpRows final : public RowSource {
 public:
  // Reads and checks the file's headers; raises as the BMP reader does.
  explicit BmpRows(const std::string& fileName);

  int Width() const override { return reader_.Layout().width; }
  int Height() const override { return reader_.Layout().height; }
  Order RowOrder() const override { return reader_.Layout().topDown ? Order::TopDown : Order::BottomUp; }
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count) override;
  void SkipRows(int count) override { reader_.SkipRows(count); }

 private:
  bmp::BmpRowReader reader_;
  Dib strip_;  // rows of the file's own format, when they need expanding
};

}  // namespace velto

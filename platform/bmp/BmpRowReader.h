#pragma once
// A BMP file's rows read from the file as they are asked for, so that its raster is never whole
// in memory: uncompressed rows straight from their place in the file, run-length rows decoded in
// the stream's order keeping only where the stream stands.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bmp/BmpLayout.h"
#include "platform/core/Streams.h"

namespace velto::bmp {

class RleDecoder;
class RleStream;

class BmpRowReader {
 public:
  // Opens the file (EFOpenError "无法打开文件 %s" as TFileStream) and checks it as ReadBmp would:
  // the headers, and a run-length file's whole stream, which is decoded through once without
  // keeping a pixel. A file ReadBmp refuses raises the same exception here, before any row is read.
  explicit BmpRowReader(const std::string& fileName);
  ~BmpRowReader();
  BmpRowReader(const BmpRowReader&) = delete;
  BmpRowReader& operator=(const BmpRowReader&) = delete;

  // Size, Dib format and colour table of the picture, and the order of the stored rows.
  const BmpLayout& Layout() const { return layout_; }

  // Writes the next count rows in the file's order (from the bottom row up unless
  // Layout().topDown), each as the pixel bytes of a Dib row of Layout().format without its
  // padding, the i-th at rows + i * stride (stride may be negative). At most the rows left.
  void ReadRows(uint8_t* rows, ptrdiff_t stride, int count);
  // Passes over the next count rows: uncompressed rows are not read at all.
  void SkipRows(int count);

 private:
  void ReadStoredRows(uint8_t* rows, ptrdiff_t stride, int count);
  void ReadCopiedRows(uint8_t* rows, ptrdiff_t stride, int count);
  std::unique_ptr<RleStream> OpenRleStream() const;

  // Fixed for the file.
  TFileStream file_;
  BmpLayout layout_;
  StoredRowDecoder decoder_;
  size_t pixelBytes_;  // of a Dib row of the layout's format
  // Where the reading stands.
  int taken_ = 0;  // rows read or skipped, in the file's order
  std::unique_ptr<uint8_t[]> stored_;  // stored rows that need decoding, read a chunk at a time
  int storedCapacity_ = 0;             // rows stored_ holds
  std::unique_ptr<RleStream> rleStream_;
  std::unique_ptr<RleDecoder> rle_;
};

}  // namespace velto::bmp

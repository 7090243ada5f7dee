#pragma once
// What a BMP file's headers say about its pixels, checked once for the whole-file reader and the
// row reader alike, and how a stored row of an uncompressed file becomes a row of its Dib.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bmp/BmpHeaders.h"
#include "platform/bmp/BmpMasks.h"
#include "platform/bmp/Dib.h"

namespace velto::bmp {

// How the file's rows become the Dib's rows.
enum class PixelCoding {
  Copy,        // same layout: one copy per row
  Expand2To4,  // 2-bit indices widened to nibbles
  Masked16,    // 16-bit bitfields that are neither 555 nor 565, to blue-green-red
  Masked32,    // 32-bit bitfields other than plain 8-8-8-8
  Rle,         // BI_RLE4 / BI_RLE8
};

struct BmpLayout {
  int32_t width = 0;   // pixels
  int32_t height = 0;  // pixels, whatever the order of the stored rows
  bool topDown = false;  // rows stored from the top (a negative height in the file)
  DibFormat format = DibFormat::Bgr24;  // the Dib's storage
  PixelCoding coding = PixelCoding::Copy;
  ChannelMasks masks;                // Masked16 and Masked32 only
  std::vector<RGBQuad> colorTable;   // indexed formats only
  uint64_t pixelOffset = 0;     // bytes from the start of the file to the first stored row
  uint64_t pixelDataBytes = 0;  // bytes from there to the end of the file
  uint64_t storedRowBytes = 0;  // bytes of a stored row of an uncompressed file, padding included
};

// The most of a file's start that ReadBmpLayout looks at: the longest header, the masks after a
// 40-byte one and a full colour table.
inline constexpr size_t kBmpHeadBytes = kFileHeaderBytes + kV5HeaderBytes + 16 + 256 * 4;

// Reads and checks the headers; head holds the file's first min(fileBytes, kBmpHeadBytes) bytes
// or more. Everything ReadBmp refuses before it decodes a pixel is refused here, in the same
// order, with the same exceptions: EInvalidGraphic "位图图像无效" for malformed or cut files
// (run-length data too short for its picture among them), EOutOfMemory for a picture above
// kMaxPicturePixels. Whether run-length data itself is well formed shows only when it is decoded.
BmpLayout ReadBmpLayout(const uint8_t* head, size_t headBytes, uint64_t fileBytes);

// Turns stored rows of an uncompressed file into Dib rows.
class StoredRowDecoder {
 public:
  explicit StoredRowDecoder(const BmpLayout& layout);

  // Writes the pixels of one Dib row from its stored row. A copied row takes copyBytes, which
  // may reach into the padding after the pixels.
  void Decode(const uint8_t* stored, uint8_t* row, size_t copyBytes) const;

 private:
  PixelCoding coding_;
  int32_t width_;
  MaskedPixelDecoder masked_;
};

}  // namespace velto::bmp

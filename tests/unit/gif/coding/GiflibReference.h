#pragma once
// Debian's giflib as the reference decoder and encoder of the tests, and the few bytes around
// image data that make a GIF file of one frame.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto::test {

struct TReferenceFrame {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<uint8_t> pixels;  // rows from the top, de-interlaced
};

// All frames of a GIF file read by DGifSlurp; a giflib failure raises std::runtime_error.
std::vector<TReferenceFrame> GiflibDecode(const std::vector<uint8_t>& file);

// A GIF file of one frame written by giflib's EGifPutLine (bits per pixel 1..8).
std::vector<uint8_t> GiflibEncode(const std::vector<uint8_t>& pixels, int width, int height, int bits,
                                  bool interlaced);

// A GIF89a file of one frame around imageData, with a grey global colour table of 2^bits entries.
std::vector<uint8_t> WrapImageData(const std::vector<uint8_t>& imageData, int width, int height, int bits,
                                   bool interlaced);

// Offset of the first frame's image data (its minimum code size byte) in a GIF file.
size_t ImageDataOffset(const std::vector<uint8_t>& file);

}  // namespace velto::test

#pragma once
// Building GIF streams byte by byte, and watching what an image reports while it works on them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/core/Streams.h"

namespace velto::test {

using Bytes = std::vector<uint8_t>;

// Appends bytes, 16-bit little-endian words and text.
class GifBuilder {
 public:
  GifBuilder& Raw(std::initializer_list<int> bytes);
  GifBuilder& Raw(const Bytes& bytes);
  GifBuilder& Word(int value);
  GifBuilder& Text(const std::string& text);
  // "GIF89a" and a screen descriptor.
  GifBuilder& Header(int width, int height, int flags = 0, int background = 0, int aspect = 0,
                     const std::string& signature = "GIF89a");
  GifBuilder& Colors(std::initializer_list<int> rgbTriplets) { return Raw(rgbTriplets); }
  GifBuilder& Descriptor(int left, int top, int width, int height, int flags = 0);
  // Image data of the given pixels, LZW-coded with the codec's encoder.
  GifBuilder& ImageData(int bits, const Bytes& pixels, int width, int height);
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Records the warnings an image reports.
struct WarningLog {
  explicit WarningLog(TGIFImage& image);
  std::vector<std::string> messages;
};

// Loads bytes into the image from a memory stream.
void LoadBytes(TGIFImage& image, const Bytes& bytes);
Bytes SaveBytes(TGIFImage& image);

// The frame's pixels as a vector.
Bytes FramePixels(const TGIFSubImage& frame);

// A frame of the given size and pixels with a local table of the given colours, appended to image.
TGIFSubImage& AddIndexedFrame(TGIFImage& image, int width, int height, const Bytes& pixels,
                              const std::vector<TColor>& colors);

}  // namespace velto::test

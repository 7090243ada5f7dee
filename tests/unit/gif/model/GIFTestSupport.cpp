/*
 * GifBuilder appends to one growing byte vector and returns itself, so calls chain and Get gives
 * everything written so far; Header and Descriptor are built from Text, Word and Raw. LoadBytes
 * and SaveBytes run an image's stream methods over a memory stream. AddIndexedFrame sizes and
 * fills a frame before handing it to the image.
 */
#include "GIFTestSupport.h"

#include <algorithm>

#include "gif/coding/GIFEncoders.h"

namespace velto::test {

GifBuilder& GifBuilder::Raw(std::initializer_list<int> bytes) {
  // Each int keeps only its low eight bits, so 256 is written as 0.
  for (int b : bytes) bytes_.push_back(static_cast<uint8_t>(b));
  return *this;
}

GifBuilder& GifBuilder::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Low byte first: 300 gives 0x2C, 0x01.
GifBuilder& GifBuilder::Word(int value) { return Raw({value & 0xFF, (value >> 8) & 0xFF}); }

GifBuilder& GifBuilder::Text(const std::string& text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

GifBuilder& GifBuilder::Header(int width, int height, int flags, int background, int aspect,
                               const std::string& signature) {
  // Six signature bytes, two words and three bytes make the 13-byte header.
  return Text(signature).Word(width).Word(height).Raw({flags, background, aspect});
}

GifBuilder& GifBuilder::Descriptor(int left, int top, int width, int height, int flags) {
  return Raw({0x2C}).Word(left).Word(top).Word(width).Word(height).Raw({flags});
}

GifBuilder& GifBuilder::ImageData(int bits, const Bytes& pixels, int width, int height) {
  TMemoryStream stream;
  TLZWEncoder encoder;
  encoder.Encode(stream, bits, 1 << bits, pixels.data(), false, height, width);
  return Raw(stream.Bytes());
}

WarningLog::WarningLog(TGIFImage& image) {
  // The handler holds this log's address, so the log must outlive every warning the image raises.
  image.WarningHandler = [this](TPersistent*, uint8_t, const std::string& message) { messages.push_back(message); };
}

void LoadBytes(TGIFImage& image, const Bytes& bytes) {
  TMemoryStream stream(bytes);
  image.LoadFromStream(stream);
}

Bytes SaveBytes(TGIFImage& image) {
  TMemoryStream stream;
  image.SaveToStream(stream);
  return stream.Bytes();
}

Bytes FramePixels(const TGIFSubImage& frame) {
  return Bytes(frame.PixelBuffer(), frame.PixelBuffer() + frame.PixelBufferSize());
}

TGIFSubImage& AddIndexedFrame(TGIFImage& image, int width, int height, const Bytes& pixels,
                              const std::vector<TColor>& colors) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetPlacement(0, 0, width, height);
  // SetPlacement has already sized the buffer to width × height, which pixels must not exceed.
  std::copy(pixels.begin(), pixels.end(), frame->PixelBuffer());
  for (TColor color : colors) frame->LocalColors().AppendColor(color);
  // Taken before the move, which empties the unique_ptr.
  TGIFSubImage& added = *frame;
  image.AddFrame(std::move(frame));
  return added;
}

}  // namespace velto::test

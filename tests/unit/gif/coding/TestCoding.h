#pragma once
// Runs the encoders and the decoder over bytes as the frame code does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/coding/GIFEncoders.h"
#include "gif/coding/LzwDecoder.h"
#include "platform/core/Streams.h"

namespace velto::test {

enum class TEncoderKind { LZW, RLE };

inline const char* NameOf(TEncoderKind kind) { return kind == TEncoderKind::LZW ? "LZW" : "RLE"; }

inline std::unique_ptr<TGIFEncoder> MakeEncoder(TEncoderKind kind) {
  if (kind == TEncoderKind::LZW) return std::make_unique<TLZWEncoder>();
  return std::make_unique<TRLEEncoder>();
}

// The image data of a frame, every pixel below 2^bits unless colorLimit says otherwise.
inline std::vector<uint8_t> EncodeBytes(TEncoderKind kind, const std::vector<uint8_t>& pixels, int32_t width,
                                        int32_t height, int bits, bool interlaced, int colorLimit = 0) {
  TMemoryStream stream;
  MakeEncoder(kind)->Encode(stream, bits, colorLimit > 0 ? colorLimit : 1 << bits, pixels.empty() ? nullptr : pixels.data(),
                  interlaced, height, width);
  return stream.Bytes();
}

// A buffer filled with the fill value, decoded into, with the warnings collected.
struct TDecoded {
  std::vector<uint8_t> pixels;
  std::vector<std::string> warnings;
  int64_t position = 0;  // where the decoder left the stream
};

inline TDecoded DecodeBytes(const std::vector<uint8_t>& data, int32_t width, int32_t height, bool interlaced,
                            uint8_t fill = 0) {
  TDecoded result;
  result.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  TBytesStream stream(data.data(), static_cast<int64_t>(data.size()));
  DecodeImageData(stream, result.pixels.empty() ? nullptr : result.pixels.data(), width, height, interlaced,
                  [&](const std::string& message) { result.warnings.push_back(message); });
  result.position = stream.Position();
  return result;
}

}  // namespace velto::test

#pragma once
// A WebP file's facts from its header and the headers of its chunks, without decoding a pixel.

#include <optional>
#include <string>

#include "platform/core/Streams.h"
#include "platform/graphics/PictureCodec.h"

namespace velto {

// Nothing when the file cannot be opened or is not a WebP file. The size is the canvas of an
// extended file; frames counts an animation's frames; orientation comes from an EXIF chunk.
std::optional<PictureInfo> ReadWebpInfo(const std::string& path);

// The facts and what the codec needs beside them: whether the file is an animation, which only
// the animation decoder reads, even one of a single frame. From the stream's current position;
// the position afterwards is unspecified.
struct WebpHeader {
  PictureInfo info;
  bool animation = false;
};
std::optional<WebpHeader> ReadWebpHeader(TStream& stream);

}  // namespace velto

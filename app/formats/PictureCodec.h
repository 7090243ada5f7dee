#pragma once
// A format the program reads and writes through a codec of its own under platform/ (PNG, WebP,
// ...): the three functions every codec folder offers, as the table of formats names them.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/PictureCodec.h"

namespace velto {

struct PictureCodec {
  // The picture's facts from its header; nothing when the file cannot be read as the format.
  std::optional<PictureInfo> (*readInfo)(const std::string& path);
  // A reader of the file's rows; raises when the file cannot be read as the format.
  std::unique_ptr<PictureReader> (*open)(const std::string& path);
  PictureWriter write;
  // For a format that holds animations: reads the file at path, hands each frame, composed on
  // the whole canvas (Bgra32), to frame, and writes what frame makes of them as a new animation
  // to out with every frame's duration and the loop count. Nothing for still formats.
  void (*animate)(const std::string& path, const std::function<Dib(const Dib& canvas)>& frame,
                  const PictureWriteOptions& options, TStream& out) = nullptr;
  // Whether the writer codes with loss at options.quality unless options.lossless says not.
  bool lossy = false;
};

// The codec's open for a reader class that takes the path.
template <class Reader>
std::unique_ptr<PictureReader> OpenReader(const std::string& path) {
  return std::make_unique<Reader>(path);
}

}  // namespace velto

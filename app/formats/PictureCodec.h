#pragma once
// A format the program reads and writes through a codec of its own under platform/ (PNG, WebP,
// ...): the three functions every codec folder offers, as the table of formats names them.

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
};

}  // namespace velto

#pragma once
// A picture of a codec's format as the window's preview and viewer load it: a graphic the
// picture registry makes by extension, like a JPEG or a GIF.

#include <string>

#include "platform/graphics/Bitmap.h"

namespace velto {

struct PictureCodec;

// The file's picture (an animation's first frame), decoded whole; where it has alpha, drawn over
// white, as a viewer shows it on a white page.
class TCodecBitmap final : public TBitmap {
 public:
  explicit TCodecBitmap(const PictureCodec& codec) : codec_(codec) {}
  void LoadFromFile(const std::string& fileName) override;

 private:
  const PictureCodec& codec_;
};

// Registers every format of the table of formats that has a codec with the picture registry.
void RegisterCodecPictures();

}  // namespace velto

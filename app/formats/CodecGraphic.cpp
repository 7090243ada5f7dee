#include "app/formats/CodecGraphic.h"

#include <memory>

#include "app/formats/PictureCodec.h"
#include "app/formats/PictureFormats.h"
#include "platform/graphics/Picture.h"

namespace velto {

namespace {

// Straight alpha over white, rounded: what a viewer shows of a transparent pixel.
Dib OverWhite(const Dib& rgba) {
  Dib rgb;
  rgb.Allocate(rgba.width, rgba.height, DibFormat::Bgr24);
  for (int y = 0; y < rgba.height; ++y) {
    const uint8_t* from = rgba.Row(y);
    uint8_t* to = rgb.Row(y);
    for (int x = 0; x < rgba.width; ++x, from += 4, to += 3) {
      const int alpha = from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return rgb;
}

}  // namespace

void TCodecBitmap::LoadFromFile(const std::string& fileName) {
  Dib picture = ReadWholePicture(*codec_.open(fileName));
  LoadFromDib(picture.format == DibFormat::Bgra32 ? OverWhite(picture) : std::move(picture));
}

void RegisterCodecPictures() {
  for (const PictureFormat& format : PictureFormats()) {
    if (!format.codec) continue;
    const PictureCodec* codec = format.codec;
    for (std::string_view ext : format.extensions)
      TPicture::RegisterFileFormat(std::string(ext.substr(1)), std::string(format.name),
                                   [codec] { return std::make_unique<TCodecBitmap>(*codec); });
  }
}

}  // namespace velto

#include "platform/webp/WebpEncoding.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto::webp {

namespace {

// The encoder's effort, measured by bench/webp/methods.sh on the four 12-megapixel photographs
// at quality 89. Method 2 codes them in 1.0 to 1.8 s; methods 3 and 4 (the library's default)
// take 2.7 to 3.1 times as long for files within 1 % of the size and 0.25 to 0.5 dB more PSNR,
// and 5 and 6 longer still: the rate-distortion search is not worth its time for a batch.
constexpr int kLossyMethod = 2;
// Lossless coding pairs a method with the effort of its search for matches (the quality, which
// loses nothing there); the library's presets 0 to 9 step both. Preset 3 (method 3, effort 30)
// makes files within 0.2 % of the default's (preset 6) in 70 % of its time (16 s against 23 s
// for one photograph); below it files grow by 15 % and more.
constexpr int kLosslessPreset = 3;

}  // namespace

WebPConfig EncoderConfig(const PictureWriteOptions& options) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) ThrowEncodeError(VP8_ENC_ERROR_INVALID_CONFIGURATION, 0);
  if (options.lossless) {
    if (!WebPConfigLosslessPreset(&config, kLosslessPreset)) ThrowEncodeError(VP8_ENC_ERROR_INVALID_CONFIGURATION, 0);
    return config;
  }
  config.quality = static_cast<float>(std::clamp(options.quality, 1, 100));
  config.method = kLossyMethod;
  return config;
}

void ImportPixels(const Dib& pixels, bool withAlpha, WebPPicture* picture) {
  picture->width = pixels.width;
  picture->height = pixels.height;
  const uint8_t* data = pixels.pixels.data();
  const int stride = static_cast<int>(pixels.RowBytes());
  int imported = 0;
  if (pixels.format == DibFormat::Bgr24) imported = WebPPictureImportBGR(picture, data, stride);
  else if (pixels.format == DibFormat::Bgra32 && withAlpha) imported = WebPPictureImportBGRA(picture, data, stride);
  else if (pixels.format == DibFormat::Bgra32) imported = WebPPictureImportBGRX(picture, data, stride);
  else throw EInvalidGraphic(msg::kInvalidBitmap);
  if (!imported) ThrowOutOfMemory(uint64_t(pixels.width) * uint64_t(pixels.height) * 4);
}

}  // namespace velto::webp

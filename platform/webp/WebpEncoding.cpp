#include "platform/webp/WebpEncoding.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto::webp {

namespace {

// The encoder's effort, 0 (fastest) to 6 (smallest file). Measured on 12-megapixel photographs
// (bench/webp): see kLossyMethod and kLosslessMethod's notes in the README's WebP paragraph.
constexpr int kLossyMethod = 4;
constexpr int kLosslessMethod = 4;
// For lossless coding the quality is the effort spent on the search for matches, not a loss.
constexpr float kLosslessEffort = 75;

}  // namespace

WebPConfig EncoderConfig(const PictureWriteOptions& options) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) ThrowEncodeError(VP8_ENC_ERROR_INVALID_CONFIGURATION, 0);
  config.lossless = options.lossless ? 1 : 0;
  config.quality = options.lossless ? kLosslessEffort : static_cast<float>(std::clamp(options.quality, 1, 100));
  config.method = options.lossless ? kLosslessMethod : kLossyMethod;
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

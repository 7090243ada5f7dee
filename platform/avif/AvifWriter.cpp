#include <algorithm>

#include "platform/avif/AvifCodec.h"
#include "platform/avif/AvifLibrary.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"

namespace velto {

namespace {

// aom's speed (0 slowest .. 10 fastest), measured on two 640 x 480 photographs at quantizer 7
// (quality 89) on two cores shared with other work: speed 9 codes one in 22 to 35 ms, speeds 7
// and 8 in 120 to 165 ms for files 4 to 7 % smaller, speed 6 in 220 to 320 ms; 10 gives what 9
// gives. The library's default takes seconds for a photograph.
constexpr int kAomSpeed = 9;
constexpr int kEncodingThreads = 2;

// libavif 0.11 takes quantizers (0 lossless .. 63 coarsest), not a quality. The batch's quality
// 1..100 is mapped as later libavif maps its own quality field: quantizer =
// ((100 - quality) * 63 + 50) / 100, rounded, so 100 is 0 (lossless) and 89, JPEG's default, 7.
// The colour and the alpha planes get the same quantizer, as the lowest and the highest.
int QuantizerOf(int quality) { return ((100 - std::clamp(quality, 1, 100)) * 63 + 50) / 100; }

// Bytes the library allocated, freed with them.
class OwnedData {
 public:
  OwnedData() = default;
  ~OwnedData() { avifRWDataFree(&data_); }
  OwnedData(const OwnedData&) = delete;
  OwnedData& operator=(const OwnedData&) = delete;
  avifRWData* get() { return &data_; }

 private:
  avifRWData data_ = AVIF_DATA_EMPTY;
};

}  // namespace

void WriteAvif(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  if (pixels.format != DibFormat::Bgr24 && pixels.format != DibFormat::Bgra32)
    throw EInvalidGraphic(msg::kInvalidBitmap);
  const bool alpha = HasAlpha(options.kind) && pixels.format == DibFormat::Bgra32;
  const uint64_t pictureBytes = uint64_t(std::max(pixels.width, 0)) * uint64_t(std::max(pixels.height, 0)) * 4;
  // 4:2:0, as a photograph at a JPEG's quality is coded.
  const avif::Image image(avifImageCreate(static_cast<uint32_t>(pixels.width), static_cast<uint32_t>(pixels.height), 8,
                                          AVIF_PIXEL_FORMAT_YUV420));
  if (!image) ThrowOutOfMemory(pictureBytes);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image.get());
  rgb.format = pixels.format == DibFormat::Bgra32 ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
  rgb.ignoreAlpha = !alpha;
  rgb.pixels = const_cast<uint8_t*>(pixels.Row(0));  // only read
  rgb.rowBytes = static_cast<uint32_t>(pixels.RowBytes());
  avif::Check(avifImageRGBToYUV(image.get(), &rgb), nullptr, pictureBytes);

  const PictureMetadata& metadata = options.metadata;
  if (!metadata.icc.empty()) avifImageSetProfileICC(image.get(), metadata.icc.data(), metadata.icc.size());
  if (!metadata.exif.empty()) avifImageSetMetadataExif(image.get(), metadata.exif.data(), metadata.exif.size());
  if (!metadata.xmp.empty()) avifImageSetMetadataXMP(image.get(), metadata.xmp.data(), metadata.xmp.size());

  const avif::Encoder encoder(avifEncoderCreate());
  if (!encoder) throw EOutOfResources(msg::kOutOfResources);
  encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
  encoder->maxThreads = kEncodingThreads;
  encoder->speed = kAomSpeed;
  encoder->minQuantizer = encoder->maxQuantizer = QuantizerOf(options.quality);
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = QuantizerOf(options.quality);
  OwnedData file;
  const avifResult result = avifEncoderWrite(encoder.get(), image.get(), file.get());
  if (result != AVIF_RESULT_OK) {
    if (result == AVIF_RESULT_OUT_OF_MEMORY) ThrowOutOfMemory(pictureBytes);
    throw EInvalidGraphic(Format(msg::kAvifEncodeFailed, std::string(avifResultToString(result))));
  }
  out.WriteBuffer(file.get()->data, static_cast<int64_t>(file.get()->size));
}

}  // namespace velto

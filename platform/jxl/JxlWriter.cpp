#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/graphics/PictureSamples.h"
#include "platform/jxl/JxlCodec.h"
#include "platform/jxl/JxlLibrary.h"

namespace velto {

namespace {

// The encoder's effort (1 fastest .. 9), measured on 640-pixel versions of two bench photographs
// at distance 1.09 (quality 89) on two cores: efforts 1 to 4 take 40 to 75 ms, effort 5 66 to
// 102 ms for files 8 to 10 % smaller, 6 no smaller and slower, 7 145 to 234 ms (the library's
// default, over a batch's budget of 150 ms an output).
constexpr int64_t kEffort = 5;

// Bytes asked of the encoder at a time; the buffer grows as it fills.
constexpr size_t kOutputPieceBytes = size_t(64) << 10;

[[noreturn]] void EncodeFailed() { throw EInvalidGraphic(msg::kJxlEncodeFailed); }

void Check(JxlEncoderStatus status) {
  if (status != JXL_ENC_SUCCESS) EncodeFailed();
}

void SetColour(JxlEncoder* encoder, const std::vector<uint8_t>& icc, bool grey) {
  // A profile the encoder refuses (broken, or for another colour space) is left out.
  if (!icc.empty() && JxlEncoderSetICCProfile(encoder, icc.data(), icc.size()) == JXL_ENC_SUCCESS) return;
  JxlColorEncoding srgb;
  JxlColorEncodingSetToSRGB(&srgb, grey);
  Check(JxlEncoderSetColorEncoding(encoder, &srgb));
}

void AddBoxes(JxlEncoder* encoder, const PictureMetadata& metadata) {
  if (metadata.exif.empty() && metadata.xmp.empty()) return;
  Check(JxlEncoderUseBoxes(encoder));
  if (!metadata.exif.empty()) {
    // The box's payload starts with the offset of the TIFF header in it.
    std::vector<uint8_t> exif(4, 0);
    exif.insert(exif.end(), metadata.exif.begin(), metadata.exif.end());
    Check(JxlEncoderAddBox(encoder, "Exif", exif.data(), exif.size(), JXL_FALSE));
  }
  if (!metadata.xmp.empty())
    Check(JxlEncoderAddBox(encoder, "xml ", metadata.xmp.data(), metadata.xmp.size(), JXL_FALSE));
  JxlEncoderCloseBoxes(encoder);
}

}  // namespace

float JxlDistanceOfQuality(int quality) {
  const double q = std::clamp(quality, 1, 100);
  return static_cast<float>(q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

void WriteJxl(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  if (pixels.format != DibFormat::Bgr24 && pixels.format != DibFormat::Bgra32)
    throw EInvalidGraphic(msg::kInvalidBitmap);
  const PixelKind kind = options.kind;
  const bool grey = kind == PixelKind::Grey || kind == PixelKind::GreyAlpha;
  const int samples = SamplesOf(kind);
  const size_t rowBytes = static_cast<size_t>(CheckedAllocationSize(uint64_t(std::max(pixels.width, 0)), samples));
  std::vector<uint8_t> packed = AllocateVector<uint8_t>(CheckedAllocationSize(rowBytes, std::max(pixels.height, 0)));
  const int inChannels = pixels.format == DibFormat::Bgra32 ? 4 : 3;
  for (int y = 0; y < pixels.height; ++y) PackSamples(pixels.Row(y), inChannels, kind, packed.data() + y * rowBytes, pixels.width);

  const jxl::Encoder owner(JxlEncoderCreate(nullptr));
  JxlEncoder* encoder = owner.get();
  if (!encoder) throw EOutOfResources(msg::kOutOfResources);
  const jxl::Runner runner = jxl::MakeRunner();
  Check(JxlEncoderSetParallelRunner(encoder, JxlThreadParallelRunner, runner.get()));

  JxlBasicInfo basic;
  JxlEncoderInitBasicInfo(&basic);
  basic.xsize = static_cast<uint32_t>(pixels.width);
  basic.ysize = static_cast<uint32_t>(pixels.height);
  basic.bits_per_sample = 8;
  basic.num_color_channels = grey ? 1 : 3;
  basic.alpha_bits = HasAlpha(kind) ? 8 : 0;
  basic.num_extra_channels = HasAlpha(kind) ? 1 : 0;
  // Lossless coding keeps the samples in their own colour space; lossy coding works in XYB.
  basic.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
  Check(JxlEncoderSetBasicInfo(encoder, &basic));
  SetColour(encoder, options.metadata.icc, grey);
  AddBoxes(encoder, options.metadata);

  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
  if (!settings) EncodeFailed();
  Check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kEffort));
  if (options.lossless) Check(JxlEncoderSetFrameLossless(settings, JXL_TRUE));
  else Check(JxlEncoderSetFrameDistance(settings, JxlDistanceOfQuality(options.quality)));
  const JxlPixelFormat format{static_cast<uint32_t>(samples), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  Check(JxlEncoderAddImageFrame(settings, &format, packed.data(), packed.size()));
  JxlEncoderCloseInput(encoder);

  std::vector<uint8_t> file(kOutputPieceBytes);
  uint8_t* next = file.data();
  size_t available = file.size();
  for (;;) {
    const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &available);
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) EncodeFailed();
    const size_t used = static_cast<size_t>(next - file.data());
    file.resize(file.size() * 2);
    next = file.data() + used;
    available = file.size() - used;
  }
  out.WriteBuffer(file.data(), next - file.data());
}

}  // namespace velto

#include "platform/webp/WebpAnimation.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/webp/WebpEncoding.h"
#include "platform/webp/WebpInfo.h"
#include "platform/webp/WebpLibrary.h"

namespace velto {

namespace {

// Every frame is composed on the whole canvas and made into a whole output frame, so frames x
// (canvas + output) pixels is the work. It is bounded as a GIF animation's is: by as many pixels
// as the largest block of 24-bit pixels the program takes, or, for a larger file, by 4096 for
// each byte of the file, far above what real animations of that size ask.
void CheckAnimationWork(uint64_t frames, uint64_t pixelsPerFrame, const PictureInfo& info, uint64_t fileBytes) {
  constexpr uint64_t kFixedBudget = kMaxAllocationBytes / 3;
  constexpr uint64_t kWorkPerFileByte = 4096;
  if (frames * pixelsPerFrame > std::max(kFixedBudget, kWorkPerFileByte * fileBytes))
    throw Exception(Format(msg::kWebpAnimationTooLarge, std::to_string(frames),
                           std::to_string(info.width) + " × " + std::to_string(info.height)));
}

}  // namespace

void TransformWebpAnimation(TStream& in, const WebpFrameTransform& frame, const PictureWriteOptions& options,
                            TStream& out) {
  const ByteBlock file = ReadRemainingBlock(in);
  TBytesStream headerStream(file.data(), static_cast<int64_t>(file.size()));
  const std::optional<WebpHeader> header = ReadWebpHeader(headerStream);
  if (!header) throw EInvalidGraphic(msg::kWebpNotWebp);
  const PictureInfo& info = header->info;
  const uint64_t canvasPixels = uint64_t(info.width) * uint64_t(info.height);
  // The decoder's two canvases and ours, 4 bytes a pixel each.
  CheckPictureCost(info.width, info.height, 12, file.size());
  CheckAnimationWork(info.frames, canvasPixels, info, file.size());
  webp::DemuxWhole(file.data(), file.size());  // tells a file cut short from a corrupt one

  WebPAnimDecoderOptions decoderOptions;
  WebPAnimDecoderOptionsInit(&decoderOptions);
  decoderOptions.color_mode = MODE_BGRA;
  const WebPData data{file.data(), file.size()};
  const webp::AnimDecoder decoder(WebPAnimDecoderNew(&data, &decoderOptions));
  WebPAnimInfo animation;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &animation)) throw EInvalidGraphic(msg::kWebpCorrupt);

  Dib canvas;
  canvas.Allocate(info.width, info.height, DibFormat::Bgra32);
  const WebPConfig config = webp::EncoderConfig(options);
  webp::AnimEncoder encoder;
  int outputWidth = 0, outputHeight = 0;
  int start = 0;  // ms: when the frame being added begins
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    uint8_t* composed = nullptr;
    int end = 0;  // ms: when it ends, the decoder's timestamp
    if (!WebPAnimDecoderGetNext(decoder.get(), &composed, &end)) throw EInvalidGraphic(msg::kWebpCorrupt);
    std::memcpy(canvas.pixels.data(), composed, canvas.pixels.size());
    const Dib made = frame(canvas);
    if (!encoder) {
      outputWidth = made.width;
      outputHeight = made.height;
      CheckAnimationWork(animation.frame_count, canvasPixels + uint64_t(made.width) * uint64_t(made.height), info,
                         file.size());
      WebPAnimEncoderOptions encoderOptions;
      WebPAnimEncoderOptionsInit(&encoderOptions);
      encoderOptions.anim_params.loop_count = static_cast<int>(animation.loop_count);
      encoderOptions.anim_params.bgcolor = animation.bgcolor;
      encoder.reset(WebPAnimEncoderNew(made.width, made.height, &encoderOptions));
      if (!encoder) ThrowOutOfMemory(uint64_t(made.width) * uint64_t(made.height) * 4);
    } else if (made.width != outputWidth || made.height != outputHeight) {
      throw Exception(msg::kWebpFramesDiffer);
    }
    webp::Picture picture;
    picture->use_argb = 1;  // the encoder compares frames as ARGB
    webp::ImportPixels(made, HasAlpha(options.kind), picture.get());
    if (!WebPAnimEncoderAdd(encoder.get(), picture.get(), start, &config))
      webp::ThrowEncodeError(picture->error_code, uint64_t(made.width) * uint64_t(made.height) * 4);
    start = end;
  }
  if (!encoder) throw EInvalidGraphic(msg::kWebpCorrupt);
  webp::OwnedData assembled;
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, start, nullptr) ||
      !WebPAnimEncoderAssemble(encoder.get(), assembled.get()))
    webp::ThrowEncodeError(VP8_ENC_ERROR_OUT_OF_MEMORY, uint64_t(outputWidth) * uint64_t(outputHeight) * 4);
  webp::WriteWithMetadata(*assembled, options.metadata, out);
}

void TransformWebpAnimation(const std::string& path, const WebpFrameTransform& frame,
                            const PictureWriteOptions& options, TStream& out) {
  TFileStream in(path, TFileMode::fmOpenRead);
  TransformWebpAnimation(in, frame, options, out);
}

}  // namespace velto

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

struct WebpAnimationWriter::State {
  PictureWriteOptions options;
  WebPConfig config;
  int loopCount;
  uint32_t background;
  webp::AnimEncoder encoder;
  int width = 0, height = 0;
};

WebpAnimationWriter::WebpAnimationWriter(const PictureWriteOptions& options, int loopCount, uint32_t background)
    : state_(new State{options, webp::EncoderConfig(options), loopCount, background, {}}) {}

WebpAnimationWriter::~WebpAnimationWriter() = default;

void WebpAnimationWriter::Add(const Dib& frame, int startMs) {
  State& s = *state_;
  if (!s.encoder) {
    s.width = frame.width;
    s.height = frame.height;
    WebPAnimEncoderOptions encoderOptions;
    WebPAnimEncoderOptionsInit(&encoderOptions);
    encoderOptions.anim_params.loop_count = s.loopCount;
    encoderOptions.anim_params.bgcolor = s.background;
    s.encoder.reset(WebPAnimEncoderNew(frame.width, frame.height, &encoderOptions));
    if (!s.encoder) ThrowOutOfMemory(uint64_t(frame.width) * uint64_t(frame.height) * 4);
  } else if (frame.width != s.width || frame.height != s.height) {
    throw Exception(msg::kWebpFramesDiffer);
  }
  webp::Picture picture;
  picture->use_argb = 1;  // the encoder compares frames as ARGB
  webp::ImportPixels(frame, HasAlpha(s.options.kind), picture.get());
  if (!WebPAnimEncoderAdd(s.encoder.get(), picture.get(), startMs, &s.config))
    webp::ThrowEncodeError(picture->error_code, uint64_t(frame.width) * uint64_t(frame.height) * 4);
}

void WebpAnimationWriter::Finish(int endMs, TStream& out) {
  State& s = *state_;
  if (!s.encoder) throw EInvalidGraphic(msg::kWebpCorrupt);
  webp::OwnedData assembled;
  if (!WebPAnimEncoderAdd(s.encoder.get(), nullptr, endMs, nullptr) ||
      !WebPAnimEncoderAssemble(s.encoder.get(), assembled.get()))
    webp::ThrowEncodeError(VP8_ENC_ERROR_OUT_OF_MEMORY, uint64_t(s.width) * uint64_t(s.height) * 4);
  webp::WriteWithMetadata(*assembled, s.options.metadata, out);
}

namespace {

// Hands each frame, composed on the canvas, to frame, and what it made, with the time the frame
// ends, to take; the work of every frame at the first one's output size is checked before that
// is taken.
void ReadFrames(TStream& in, const std::function<void(const WebpAnimationFacts&)>& starting,
                const WebpFrameTransform& frame, const std::function<void(const Dib& made, int endMs)>& take) {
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
  starting({static_cast<int>(animation.frame_count), static_cast<int>(animation.loop_count), animation.bgcolor});

  Dib canvas;
  canvas.Allocate(info.width, info.height, DibFormat::Bgra32);
  bool first = true;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    uint8_t* composed = nullptr;
    int end = 0;  // ms: when the frame ends, the decoder's timestamp
    if (!WebPAnimDecoderGetNext(decoder.get(), &composed, &end)) throw EInvalidGraphic(msg::kWebpCorrupt);
    std::memcpy(canvas.pixels.data(), composed, canvas.pixels.size());
    const Dib made = frame(canvas);
    if (first)
      CheckAnimationWork(animation.frame_count, canvasPixels + uint64_t(made.width) * uint64_t(made.height), info,
                         file.size());
    first = false;
    take(made, end);
  }
  if (first) throw EInvalidGraphic(msg::kWebpCorrupt);
}

}  // namespace

void TransformWebpAnimation(TStream& in, const WebpFrameTransform& frame, const PictureWriteOptions& options,
                            TStream& out) {
  std::unique_ptr<WebpAnimationWriter> writer;
  int start = 0;  // ms: when the frame being added begins
  ReadFrames(
      in,
      [&](const WebpAnimationFacts& facts) {
        writer = std::make_unique<WebpAnimationWriter>(options, facts.loopCount, facts.background);
      },
      frame,
      [&](const Dib& made, int end) {
        writer->Add(made, start);
        start = end;
      });
  writer->Finish(start, out);
}

void TransformWebpAnimation(const std::string& path, const WebpFrameTransform& frame,
                            const PictureWriteOptions& options, TStream& out) {
  TFileStream in(path, TFileMode::fmOpenRead);
  TransformWebpAnimation(in, frame, options, out);
}

void ReadWebpFrames(const std::string& path, const std::function<void(const WebpAnimationFacts& facts)>& starting,
                    const WebpFrameTransform& frame, const std::function<void(const Dib& made, int endMs)>& take) {
  TFileStream in(path, TFileMode::fmOpenRead);
  ReadFrames(in, starting, frame, take);
}

}  // namespace velto

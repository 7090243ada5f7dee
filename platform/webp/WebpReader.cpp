#include "platform/webp/WebpReader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/webp/WebpInfo.h"
#include "platform/webp/WebpLibrary.h"

namespace velto {

class WebpReader::Decoding {
 public:
  virtual ~Decoding() = default;
  // Row y of the output, decoded first when it is not yet.
  virtual const uint8_t* Row(int y) = 0;
  // Bytes per pixel of Row.
  virtual int Channels() const = 0;
  // Decodes what is left of the picture and reads the file to its end: its metadata.
  virtual PictureMetadata Finish() = 0;
};

namespace {

// The incremental decoder is given the file a piece at a time and picks up where it stopped, so
// a row is handed out once the data up to it are read.
constexpr int64_t kFeedBytes = int64_t(256) << 10;

// A still picture, decoded into rows of the reader's own format as the file is read. The
// decoder writes into a block of ours, so that its size is checked as any picture's.
class StillDecoding final : public WebpReader::Decoding {
 public:
  StillDecoding(TStream& stream, int64_t fileBytes, int width, int height, int channels, bool scaled)
      : stream_(stream), fileBytes_(fileBytes), channels_(channels), height_(height),
        rowBytes_(static_cast<size_t>(width) * channels) {
    pixels_ = AllocateVector<uint8_t, LargeBlockAllocator<uint8_t>>(CheckedAllocationSize(rowBytes_, height));
    file_ = AllocateUninitialized(static_cast<uint64_t>(fileBytes));
    WebPInitDecoderConfig(&config_);
    if (scaled) {
      config_.options.use_scaling = 1;
      config_.options.scaled_width = width;
      config_.options.scaled_height = height;
    }
    WebPDecBuffer& output = config_.output;
    output.colorspace = channels == 4 ? MODE_BGRA : MODE_BGR;  // straight alpha
    output.is_external_memory = 1;
    output.u.RGBA.rgba = pixels_.data();
    output.u.RGBA.stride = static_cast<int>(rowBytes_);
    output.u.RGBA.size = pixels_.size();
    decoder_.reset(WebPIDecode(nullptr, 0, &config_));
    if (!decoder_) ThrowOutOfMemory(pixels_.size());
  }

  const uint8_t* Row(int y) override {
    while (decodedRows_ <= y) Feed();
    return pixels_.data() + static_cast<size_t>(y) * rowBytes_;
  }

  int Channels() const override { return channels_; }

  PictureMetadata Finish() override {
    Row(height_ - 1);
    while (ReadMore() > 0) {
    }
    return webp::MetadataOf(webp::DemuxWhole(file_.get(), static_cast<size_t>(filled_)).get());
  }

 private:
  int64_t ReadMore() {
    const int64_t got = stream_.Read(file_.get() + filled_, std::min(kFeedBytes, fileBytes_ - filled_));
    filled_ += std::max<int64_t>(got, 0);
    return got;
  }

  void Feed() {
    if (ReadMore() <= 0) webp::ThrowDecodeError(VP8_STATUS_NOT_ENOUGH_DATA, pixels_.size());
    const VP8StatusCode status = WebPIUpdate(decoder_.get(), file_.get(), static_cast<size_t>(filled_));
    if (status == VP8_STATUS_OK) {
      decodedRows_ = height_;
      return;
    }
    if (status != VP8_STATUS_SUSPENDED) webp::ThrowDecodeError(status, pixels_.size());
    int rows = 0;
    if (WebPIDecGetRGB(decoder_.get(), &rows, nullptr, nullptr, nullptr)) decodedRows_ = rows;
  }

  // Fixed for the decode.
  TStream& stream_;
  const int64_t fileBytes_;
  const int channels_;
  const int height_;
  const size_t rowBytes_;
  ByteBlock pixels_;
  std::unique_ptr<uint8_t[]> file_;  // the file's bytes, read up to filled_
  WebPDecoderConfig config_;          // the decoder refers to it while it lives
  webp::IncrementalDecoder decoder_;
  // Progress.
  int64_t filled_ = 0;
  int decodedRows_ = 0;  // rows at the top of pixels_ that are complete
};

// An animation's first frame on its canvas, as the animation decoder composes it (4 bytes a
// pixel, transparent where the frame does not reach).
class FrameDecoding final : public WebpReader::Decoding {
 public:
  FrameDecoding(TStream& stream, int width, int height) : file_(ReadRemainingBlock(stream)), width_(width) {
    webp::DemuxWhole(file_.data(), file_.size());  // tells a file cut short from a corrupt one
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;
    const WebPData data{file_.data(), file_.size()};
    decoder_.reset(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder_ || !WebPAnimDecoderGetInfo(decoder_.get(), &info) || int(info.canvas_width) != width ||
        int(info.canvas_height) != height)
      throw EInvalidGraphic(msg::kWebpCorrupt);
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_.get(), &canvas_, &timestamp)) throw EInvalidGraphic(msg::kWebpCorrupt);
  }

  const uint8_t* Row(int y) override { return canvas_ + static_cast<size_t>(y) * width_ * 4; }
  int Channels() const override { return 4; }

  // The later frames are not decoded: the whole file was demuxed, so their chunks are all there.
  PictureMetadata Finish() override { return webp::MetadataOf(WebPAnimDecoderGetDemuxer(decoder_.get())); }

 private:
  ByteBlock file_;
  const int width_;
  webp::AnimDecoder decoder_;
  uint8_t* canvas_ = nullptr;  // the decoder's
};

}  // namespace

WebpReader::WebpReader(const std::string& path)
    : WebpReader(std::make_unique<TFileStream>(path, TFileMode::fmOpenRead)) {}

WebpReader::WebpReader(std::unique_ptr<TStream> stream) : stream_(std::move(stream)) {
  start_ = stream_->Position();
  fileBytes_ = std::max<int64_t>(stream_->Size() - start_, 0);
  const std::optional<WebpHeader> header = ReadWebpHeader(*stream_);
  if (!header) throw EInvalidGraphic(msg::kWebpNotWebp);
  info_ = header->info;
  animation_ = header->animation;
  width_ = info_.width;
  height_ = info_.height;
  // An animation's decoder holds two canvases of 4 bytes a pixel.
  CheckPictureCost(width_, height_, animation_ ? 8 : PictureReader::Channels(), fileBytes_);
}

WebpReader::~WebpReader() = default;

bool WebpReader::DecodeScaledTo(int width, int height) {
  if (decoding_ || animation_ || width <= 0 || height <= 0) return false;
  CheckPicturePixels(width, height, Channels());
  width_ = width;
  height_ = height;
  scaled_ = true;
  return true;
}

void WebpReader::Start() {
  stream_->SetPosition(start_);
  if (animation_) decoding_ = std::make_unique<FrameDecoding>(*stream_, width_, height_);
  else decoding_ = std::make_unique<StillDecoding>(*stream_, fileBytes_, width_, height_, Channels(), scaled_);
}

void WebpReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  if (count < 0 || count > height_ - nextRow_ || finished_) throw EInvalidGraphicOperation(msg::kScanLineRange);
  if (!decoding_) Start();
  const int channels = Channels();
  const size_t width = static_cast<size_t>(width_);
  for (int i = 0; i < count; ++i, ++nextRow_) {
    const uint8_t* row = decoding_->Row(nextRow_);
    uint8_t* target = rows + i * stride;
    if (decoding_->Channels() == channels) {
      std::memcpy(target, row, width * channels);
      continue;
    }
    // An animation without alpha: its canvas has 4 bytes a pixel.
    for (size_t x = 0; x < width; ++x, row += 4, target += 3) std::memcpy(target, row, 3);
  }
}

const PictureMetadata& WebpReader::Finish() {
  if (!finished_) {
    if (!decoding_) Start();
    metadata_ = decoding_->Finish();
    decoding_.reset();
    finished_ = true;
  }
  return metadata_;
}

}  // namespace velto

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/tiff/TiffCodec.h"
#include "platform/tiff/TiffExif.h"
#include "platform/tiff/TiffLayout.h"

namespace velto {

namespace {

// Premultiplied colour c under alpha a, both at most max, back to straight colour, rounded.
inline uint32_t Unpremultiplied(uint32_t c, uint32_t a, uint32_t max) {
  return a == 0 ? 0 : std::min(max, (c * max + a / 2) / a);
}

// The first row of no band yet: far enough below 0 that no band of rows from it holds row 0.
constexpr int kNoBand = -(1 << 30);

// A 16-bit sample rounded to 8 bits: the nearest of v / 257.
inline uint8_t To8(uint32_t v) { return static_cast<uint8_t>((v + 128) / 257); }

}  // namespace

// The picture's rows a band at a time: a strip's row, a row of tiles, or what the library's RGBA
// interface decodes at once. A band is decoded when a row in it is first asked for.
class TiffReader::Decoding {
 public:
  virtual ~Decoding() = default;
  // Writes row y (the next row, or one after it) to target, Channels bytes a pixel.
  virtual void Row(int y, uint8_t* target) = 0;
};

namespace {

// Samples read as stored, 8 or 16 bits, grey, RGB or CMYK with perhaps an alpha, in one plane.
// CMYK becomes RGB by the plain multiplicative rule, R = (max - C)(max - K) / max rounded (and so
// for G with M, B with Y): no profile is applied.
class DirectDecoding final : public TiffReader::Decoding {
 public:
  DirectDecoding(const tiff::File& file, const tiff::Layout& layout, int channels)
      : file_(file), layout_(layout), channels_(channels), width_(layout.info.width) {
    const uint64_t sampleBytes = layout.bits / 8;
    const uint64_t pixelBytes = sampleBytes * layout.samples;
    if (layout.tiled) {
      bandRows_ = static_cast<int>(layout.tileHeight);
      tile_ = AllocateVector<uint8_t, LargeBlockAllocator<uint8_t>>(static_cast<uint64_t>(TIFFTileSize(file.get())));
      if (tile_.empty()) file.Raise();
      if (tile_.size() < uint64_t(layout.tileWidth) * layout.tileHeight * pixelBytes) throw EInvalidGraphic(msg::kTiffUnsupported);
    } else {
      bandRows_ = 1;
      const tmsize_t scanline = TIFFScanlineSize(file.get());
      if (scanline <= 0) file.Raise();
      if (uint64_t(scanline) < uint64_t(width_) * pixelBytes) throw EInvalidGraphic(msg::kTiffUnsupported);
      // The codec may write a whole scanline of its own size.
      scanlineBytes_ = static_cast<uint64_t>(scanline);
    }
    rowBytes_ = uint64_t(width_) * pixelBytes;
    band_ = AllocateVector<uint8_t, LargeBlockAllocator<uint8_t>>(
        CheckedAllocationSize(std::max(rowBytes_, scanlineBytes_), static_cast<uint64_t>(bandRows_)));
  }

  void Row(int y, uint8_t* target) override {
    if (y < bandStart_ || y >= bandStart_ + bandRows_) Load(y - y % bandRows_);
    const uint8_t* row = band_.data() + static_cast<size_t>(y - bandStart_) * BandStride();
    if (layout_.bits == 8) Convert(row, target);
    else Convert(reinterpret_cast<const uint16_t*>(row), target);
  }

 private:
  size_t BandStride() const { return static_cast<size_t>(std::max(rowBytes_, scanlineBytes_)); }

  void Load(int start) {
    TIFF* tiff = file_.get();
    bandStart_ = start;
    if (!layout_.tiled) {
      if (TIFFReadScanline(tiff, band_.data(), static_cast<uint32_t>(start), 0) < 0) file_.Raise();
      return;
    }
    const size_t tileRowBytes = tile_.size() / layout_.tileHeight;
    const int rows = std::min<int>(bandRows_, layout_.info.height - start);
    for (uint32_t x = 0; x < uint32_t(width_); x += layout_.tileWidth) {
      if (TIFFReadTile(tiff, tile_.data(), x, static_cast<uint32_t>(start), 0, 0) < 0) file_.Raise();
      const size_t pixelBytes = rowBytes_ / width_;
      const size_t bytes = std::min<uint32_t>(layout_.tileWidth, uint32_t(width_) - x) * pixelBytes;
      for (int r = 0; r < rows; ++r)
        std::memcpy(band_.data() + r * BandStride() + x * pixelBytes, tile_.data() + r * tileRowBytes, bytes);
    }
  }

  template <class Sample>
  void Convert(const Sample* row, uint8_t* target) const {
    constexpr uint32_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
    const auto to8 = [](uint32_t v) -> uint8_t { return sizeof(Sample) == 1 ? static_cast<uint8_t>(v) : To8(v); };
    const bool cmyk = layout_.photometric == PHOTOMETRIC_SEPARATED;
    const bool grey = !cmyk && layout_.photometric != PHOTOMETRIC_RGB;
    const bool inverted = layout_.photometric == PHOTOMETRIC_MINISWHITE;
    const int samples = layout_.samples;
    const int alphaSample = layout_.alphaSample;
    for (int x = 0; x < width_; ++x, row += samples, target += channels_) {
      uint32_t r = row[0], g = grey ? row[0] : row[1], b = grey ? row[0] : row[2];
      if (cmyk) {
        const uint32_t white = kMax - row[3];  // what the black ink leaves
        r = ((kMax - r) * white + kMax / 2) / kMax, g = ((kMax - g) * white + kMax / 2) / kMax,
        b = ((kMax - b) * white + kMax / 2) / kMax;
      }
      const uint32_t a = alphaSample >= 0 ? row[alphaSample] : kMax;
      if (layout_.associatedAlpha)
        r = Unpremultiplied(r, a, kMax), g = Unpremultiplied(g, a, kMax), b = Unpremultiplied(b, a, kMax);
      if (inverted) r = g = b = kMax - r;
      target[0] = to8(b), target[1] = to8(g), target[2] = to8(r);
      if (channels_ == 4) target[3] = to8(a);
    }
  }

  const tiff::File& file_;
  const tiff::Layout& layout_;
  const int channels_;
  const int width_;
  uint64_t rowBytes_ = 0;      // of the picture's samples of a row
  uint64_t scanlineBytes_ = 0;  // of a strip's row as the library writes it
  int bandRows_ = 1;
  ByteBlock band_;
  ByteBlock tile_;
  int bandStart_ = kNoBand;
};

// Any other layout the library knows (palettes, bits other than 8 and 16, planes, old JPEG,
// uncompressed YCbCr), as its RGBA interface decodes it, a strip or a row of tiles at a time: red,
// green and blue in the low bytes, alpha in the top one, premultiplied when the file has an alpha.
class RgbaDecoding final : public TiffReader::Decoding {
 public:
  RgbaDecoding(const tiff::File& file, const tiff::Layout& layout, int channels)
      : file_(file), channels_(channels), width_(layout.info.width), height_(layout.info.height) {
    TIFF* tiff = file.get();
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tiff, why) || !TIFFRGBAImageBegin(&image_, tiff, 0, why)) {
      file.CheckNoError();
      throw EInvalidGraphic(msg::kTiffUnsupported);
    }
    begun_ = true;
    // The pixels as stored, top row first: turning them is the caller's (Info().orientation).
    image_.req_orientation = image_.orientation;
    uint32_t rowsPerStrip = 0;
    if (layout.tiled) bandRows_ = static_cast<int>(layout.tileHeight);
    else if (TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip)) bandRows_ = static_cast<int>(std::min<uint32_t>(rowsPerStrip, height_));
    bandRows_ = std::clamp(bandRows_, 1, height_);
    band_ = AllocateVector<uint32_t, LargeBlockAllocator<uint32_t>>(
        CheckedAllocationSize(uint64_t(width_) * 4, static_cast<uint64_t>(bandRows_)) / 4);
  }
  ~RgbaDecoding() override {
    if (begun_) TIFFRGBAImageEnd(&image_);
  }

  void Row(int y, uint8_t* target) override {
    if (y < bandStart_ || y >= bandStart_ + bandRows_) Load(y - y % bandRows_);
    const uint32_t* row = band_.data() + static_cast<size_t>(y - bandStart_) * width_;
    for (int x = 0; x < width_; ++x, target += channels_) {
      const uint32_t p = row[x];
      uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
      const uint32_t a = TIFFGetA(p);
      if (image_.alpha && channels_ == 4)
        r = Unpremultiplied(r, a, 255), g = Unpremultiplied(g, a, 255), b = Unpremultiplied(b, a, 255);
      target[0] = static_cast<uint8_t>(b), target[1] = static_cast<uint8_t>(g), target[2] = static_cast<uint8_t>(r);
      if (channels_ == 4) target[3] = static_cast<uint8_t>(image_.alpha ? a : 255);
    }
  }

 private:
  void Load(int start) {
    bandStart_ = start;
    image_.row_offset = start;
    image_.col_offset = 0;
    const int rows = std::min(bandRows_, height_ - start);
    if (!TIFFRGBAImageGet(&image_, band_.data(), static_cast<uint32_t>(width_), static_cast<uint32_t>(rows))) file_.Raise();
    file_.CheckNoError();
  }

  const tiff::File& file_;
  const int channels_;
  const int width_;
  const int height_;
  TIFFRGBAImage image_{};
  bool begun_ = false;
  int bandRows_ = 1;
  std::vector<uint32_t, LargeBlockAllocator<uint32_t>> band_;
  int bandStart_ = kNoBand;
};

// Where a file read through a path is opened: the stream is kept by the reader.
std::unique_ptr<TStream> OpenFile(const std::string& path) {
  return std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
}

std::unique_ptr<TStream> CheckedSignature(std::unique_ptr<TStream> stream) {
  uint8_t head[4] = {};
  const int64_t start = stream->Position();
  const int64_t got = stream->Read(head, sizeof head);
  stream->SetPosition(start);
  if (!tiff::IsTiffSignature(head, got)) throw EInvalidGraphic(msg::kNotTiff);
  return stream;
}

}  // namespace

struct TiffReader::State {
  explicit State(std::unique_ptr<TStream> in)
      : stream(CheckedSignature(std::move(in))), file(*stream, tiff::File::Mode::Read), layout(tiff::ReadLayout(file.get())) {}

  std::unique_ptr<TStream> stream;
  tiff::File file;
  tiff::Layout layout;
  std::unique_ptr<Decoding> decoding;
  int nextRow = 0;
  bool finished = false;
  PictureMetadata metadata;
};

TiffReader::TiffReader(const std::string& path) : TiffReader(OpenFile(path)) {}

TiffReader::TiffReader(std::unique_ptr<TStream> stream) : state_(std::make_unique<State>(std::move(stream))) {
  const PictureInfo& info = state_->layout.info;
  if (info.width <= 0 || info.height <= 0) throw EInvalidGraphic(Format(msg::kTiffError, "no picture size"));
  const uint64_t fileBytes = static_cast<uint64_t>(std::max<int64_t>(state_->stream->Size(), 0));
  CheckPictureCost(info.width, info.height, Channels(), fileBytes);
  const tiff::Layout& layout = state_->layout;
  if (layout.tiled) {
    if (layout.tileWidth == 0 || layout.tileHeight == 0) throw EInvalidGraphic(msg::kTiffUnsupported);
    CheckPicturePixels(layout.tileWidth, layout.tileHeight, 4);
  }
}

TiffReader::~TiffReader() = default;

const PictureInfo& TiffReader::Info() const { return state_->layout.info; }

void TiffReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  State& state = *state_;
  if (count < 0 || count > Height() - state.nextRow || state.finished)
    throw EInvalidGraphicOperation(msg::kScanLineRange);
  if (!state.decoding) {
    if (state.layout.direct) state.decoding = std::make_unique<DirectDecoding>(state.file, state.layout, Channels());
    else state.decoding = std::make_unique<RgbaDecoding>(state.file, state.layout, Channels());
  }
  for (int i = 0; i < count; ++i, ++state.nextRow) state.decoding->Row(state.nextRow, rows + i * stride);
}

const PictureMetadata& TiffReader::Finish() {
  State& state = *state_;
  if (state.finished) return state.metadata;
  SkipRows(Height() - state.nextRow);
  state.decoding.reset();
  TIFF* tiff = state.file.get();
  uint32_t bytes = 0;
  void* data = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &bytes, &data) && data)
    state.metadata.icc.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
  if (TIFFGetField(tiff, TIFFTAG_XMLPACKET, &bytes, &data) && data)
    state.metadata.xmp.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
  state.metadata.exif = tiff::ReadExifBlock(state.file, *state.stream, Info().orientation);
  state.finished = true;
  return state.metadata;
}

}  // namespace velto

#include "platform/jpeg/JPEGImage.h"

#include <algorithm>

#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/jpeg/JpegCodec.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

namespace {

void Check(const jpeg::Status& status) {
  if (!status.ok) throw EJPEG(status.messageCode, status.message);
}

int ScaleDenominator(TJPEGScale scale) { return 1 << static_cast<int>(scale); }

// The library's rounding of a scaled side: up.
int ScaledSide(int side, TJPEGScale scale) {
  const int denominator = ScaleDenominator(scale);
  return (side + denominator - 1) / denominator;
}

// How the image's settings ask for its pixels. The library's whole-image buffers (progressive
// coefficients, two-pass colour reduction) get the same ceiling as the bitmap, so a lying header
// fails instead of eating the machine.
jpeg::DecodeSettings DecodeSettingsOf(const TJPEGImage& image) {
  jpeg::DecodeSettings settings;
  settings.grayscale = image.Grayscale();
  settings.quantize = image.PixelFormat() == jf8Bit;
  settings.fastest = image.Performance() == jpBestSpeed;
  settings.smoothing = image.Smoothing();
  settings.scaleDenominator = ScaleDenominator(image.Scale());
  settings.memoryLimit = kMaxAllocationBytes;
  return settings;
}

// A file of several scans is decoded through coefficient buffers for the whole picture, 128
// bytes for each 8 x 8 block of each component, all taken before the first row comes out. Up to
// kFreeCoefficientBytes of them are allowed to any file, so that a small file costs at most
// about as much as a 40-megapixel picture: the buffers, the strips and the target stay within
// 256 MiB. Beyond, the file must be large enough to describe its blocks: a byte for every 8 of
// them, as each block's first coefficient takes at least one bit of Huffman-coded data. A
// 200-megapixel progressive photograph needs about 600 MB of buffers and is tens of megabytes
// long; 858 bytes declaring 16384 x 16384 pixels would ask for 1.6 GB.
constexpr uint64_t kFreeCoefficientBytes = uint64_t(128) << 20;
constexpr uint64_t kCoefficientBytesPerFileByte = 8 * 128;

// Reads the header and fixes the output; a file whose coefficient buffers it cannot pay for
// fails with EOutOfMemory before they are taken.
jpeg::OutputInfo StartDecoder(jpeg::Decoder& decoder, const ByteBlock& data, const jpeg::DecodeSettings& settings) {
  jpeg::OutputInfo output;
  Check(decoder.Start(data.data(), data.size(), settings, output));
  if (output.coefficientBytes > kFreeCoefficientBytes &&
      output.coefficientBytes > kCoefficientBytesPerFileByte * data.size())
    ThrowOutOfMemory(output.coefficientBytes);
  return output;
}

// The header, and with it the metadata segments the file carries, copied out of the reader
// once its library calls have returned.
JpegMetadata ReadHeaderAndMetadata(const ByteBlock& bytes, jpeg::HeaderInfo& header) {
  jpeg::HeaderReader reader;
  Check(reader.Read(bytes.data(), bytes.size(), header));
  JpegMetadata metadata;
  for (jpeg::MarkerView marker; reader.NextMarker(marker);)
    metadata.Add(static_cast<uint8_t>(marker.marker), {marker.data, marker.size});
  return metadata;
}

// The compressed data: the rest of the stream. libjpeg reads in order, so an error it meets in
// the header before the first bytes run out is the whole file's error: when the stream can tell
// its size, those bytes are tried first, and a large file that is no JPEG costs only them.
ByteBlock ReadCompressedData(TStream& stream) {
  constexpr int64_t kProbeBytes = 64 * 1024;
  const int64_t start = stream.Position();
  if (start >= 0 && stream.Size() - start > kProbeBytes) {
    std::vector<uint8_t> probe(kProbeBytes);
    probe.resize(static_cast<size_t>(std::max<int64_t>(stream.Read(probe.data(), kProbeBytes), 0)));
    jpeg::HeaderInfo header;
    const jpeg::Status status = jpeg::ReadHeader(probe.data(), probe.size(), header);
    if (!status.dataEnded) Check(status);
    stream.SetPosition(start);
  }
  return ReadRemainingBlock(stream);
}

}  // namespace

EJPEG::EJPEG(int messageCode, std::string libraryMessage)
    : EInvalidGraphic(Format(msg::kJpegError, messageCode)),
      messageCode_(messageCode),
      libraryMessage_(std::move(libraryMessage)) {}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return bitmap_ ? bitmap_->Width() : ScaledWidth(scale_); }

int TJPEGImage::Height() const { return bitmap_ ? bitmap_->Height() : ScaledHeight(scale_); }

int TJPEGImage::ScaledWidth(TJPEGScale scale) const {
  return ScaledSide(OrientationSwapsSides(Orientation()) ? headerHeight_ : headerWidth_, scale);
}

int TJPEGImage::ScaledHeight(TJPEGScale scale) const {
  return ScaledSide(OrientationSwapsSides(Orientation()) ? headerWidth_ : headerHeight_, scale);
}

bool TJPEGImage::Empty() const { return data_.empty() && (!bitmap_ || bitmap_->Empty()); }

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) {
  DIBNeeded();
  if (bitmap_) bitmap_->Draw(canvas, rect);
}

HPALETTE TJPEGImage::Palette() const { return bitmap_ ? bitmap_->Palette() : nullptr; }

void TJPEGImage::LoadFromStream(TStream& stream) {
  ByteBlock bytes = ReadCompressedData(stream);
  jpeg::HeaderInfo header;
  JpegMetadata metadata;
  if (useMetadata_) {
    metadata = ReadHeaderAndMetadata(bytes, header);
  } else {
    Check(jpeg::ReadHeader(bytes.data(), bytes.size(), header));
  }
  data_ = std::move(bytes);
  metadata_ = std::move(metadata);
  headerWidth_ = header.width;
  headerHeight_ = header.height;
  progressiveEncoding_ = header.multipleScans;
  bitmap_.reset();
  Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) {
  if (data_.empty()) Compress();
  stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TJPEGImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    data_.clear();
    headerWidth_ = headerHeight_ = 0;
    bitmap_.reset();
    metadata_ = JpegMetadata();
    Changed();
    return;
  }
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
    std::unique_ptr<TBitmap> bitmap;
    if (jpeg->bitmap_) {
      bitmap = std::make_unique<TBitmap>();
      bitmap->Assign(jpeg->bitmap_.get());
    }
    data_ = jpeg->data_;
    headerWidth_ = jpeg->headerWidth_;
    headerHeight_ = jpeg->headerHeight_;
    bitmap_ = std::move(bitmap);
    compressionQuality_ = jpeg->compressionQuality_;
    grayscale_ = jpeg->grayscale_;
    performance_ = jpeg->performance_;
    pixelFormat_ = jpeg->pixelFormat_;
    scale_ = jpeg->scale_;
    smoothing_ = jpeg->smoothing_;
    progressiveEncoding_ = jpeg->progressiveEncoding_;
    progressiveDisplay_ = jpeg->progressiveDisplay_;
    useMetadata_ = jpeg->useMetadata_;
    metadata_ = jpeg->metadata_;
    Changed();
    return;
  }
  if (const auto* sourceBitmap = dynamic_cast<const TBitmap*>(source)) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(sourceBitmap);
    return TakeBitmap(std::move(bitmap));
  }
  TGraphic::Assign(source);
}

void TJPEGImage::TakeBitmap(std::unique_ptr<TBitmap> bitmap) {
  data_.clear();
  headerWidth_ = headerHeight_ = 0;
  bitmap_ = std::move(bitmap);
  Changed();
}

void TJPEGImage::AssignTo(TPersistent& dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
    DIBNeeded();
    if (bitmap_) {
      bitmap->Assign(bitmap_.get());
    } else {
      bitmap->Assign(nullptr);
    }
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJPEGImage::DIBNeeded() const {
  if (!bitmap_ && !data_.empty()) Decode();
}

void TJPEGImage::Decode() const {
  CheckPicturePixels(headerWidth_, headerHeight_, 3);
  jpeg::Decoder decoder;
  const jpeg::OutputInfo output = StartDecoder(decoder, data_, DecodeSettingsOf(*this));
  // Allocated here, between the two library calls, so that EOutOfMemory leaves no C frame.
  Dib dib;
  dib.Allocate(output.width, output.height, output.indexed ? DibFormat::Bits8 : DibFormat::Bgr24);
  jpeg::ColorMap colorMap;
  Check(decoder.ReadPixels(dib.pixels.data(), static_cast<ptrdiff_t>(dib.RowBytes()), colorMap));
  if (output.indexed) {
    dib.colorTable.resize(static_cast<size_t>(colorMap.count));
    for (int i = 0; i < colorMap.count; ++i)
      dib.colorTable[static_cast<size_t>(i)] = {colorMap.rgb[i][2], colorMap.rgb[i][1], colorMap.rgb[i][0], 0};
  }
  if (Orientation() != 1) dib = UprightDib(dib, Orientation());
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromDib(std::move(dib));
  bitmap_ = std::move(bitmap);
}

void TJPEGImage::Compress() {
  // A 24-bit picture is encoded from its own rows; any other depth from a 24-bit copy. Without
  // pixels the library is asked for a 0 x 0 picture, which it refuses as empty.
  const Dib* pixels = bitmap_ && !bitmap_->Empty() ? &bitmap_->Image() : nullptr;
  Dib converted;
  if (pixels && pixels->format != DibFormat::Bgr24) {
    converted = ConvertDib(*pixels, DibFormat::Bgr24);
    pixels = &converted;
  }
  const int width = pixels ? pixels->width : 0;
  const int height = pixels ? pixels->height : 0;

  jpeg::EncodeSettings settings;
  settings.quality = compressionQuality_;
  settings.grayscale = grayscale_;
  settings.progressive = progressiveEncoding_;
  std::vector<JpegSegment> segments;
  if (useMetadata_ && pixels)
    segments = metadata_.ForOutput(static_cast<uint32_t>(width), static_cast<uint32_t>(height), grayscale_);
  std::vector<jpeg::MarkerView> markers;
  for (const JpegSegment& segment : segments)
    markers.push_back({segment.marker, segment.payload.data(), segment.payload.size()});
  settings.markers = markers.data();
  settings.markerCount = markers.size();
  jpeg::Encoder encoder;
  Check(encoder.Encode(pixels ? pixels->pixels.data() : nullptr,
                       pixels ? static_cast<ptrdiff_t>(pixels->RowBytes()) : 0, width, height, settings));

  ByteBlock encoded = AllocateVector<uint8_t, ByteBlock::allocator_type>(encoder.Size());
  std::copy(encoder.Data(), encoder.Data() + encoder.Size(), encoded.begin());
  data_ = std::move(encoded);
  headerWidth_ = width;
  headerHeight_ = height;
  Changed();
}

std::unique_ptr<TJPEGRowReader> TJPEGImage::RowReader() const {
  if (bitmap_ || data_.empty() || Orientation() != 1) return nullptr;
  CheckPicturePixels(headerWidth_, headerHeight_, 3);
  auto decoder = std::make_unique<jpeg::Decoder>();
  const jpeg::OutputInfo output = StartDecoder(*decoder, data_, DecodeSettingsOf(*this));
  if (output.indexed) return nullptr;
  Check(decoder->StartRows());
  return std::unique_ptr<TJPEGRowReader>(new TJPEGRowReader(std::move(decoder), output.width, output.height));
}

TJPEGRowReader::TJPEGRowReader(std::unique_ptr<jpeg::Decoder> decoder, int width, int height)
    : decoder_(std::move(decoder)), width_(width), height_(height) {}

TJPEGRowReader::~TJPEGRowReader() = default;

void TJPEGRowReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  Check(decoder_->ReadRows(rows, stride, count));
}

void TJPEGRowReader::SkipRows(int count) { Check(decoder_->SkipRows(count)); }

void TJPEGRowReader::ReadToEnd() { SkipRows(height_); }

TBitmap& TJPEGImage::Bitmap() {
  DIBNeeded();
  if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
  return *bitmap_;
}

void TJPEGImage::SetGrayscale(bool value) {
  if (value == grayscale_) return;
  grayscale_ = value;
  DecodeSettingChanged();
}

void TJPEGImage::SetPerformance(TJPEGPerformance value) {
  if (value == performance_) return;
  performance_ = value;
  DecodeSettingChanged();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value) {
  if (value == pixelFormat_) return;
  pixelFormat_ = value;
  DecodeSettingChanged();
}

void TJPEGImage::SetScale(TJPEGScale value) {
  if (value == scale_) return;
  scale_ = value;
  DecodeSettingChanged();
}

TJPEGScale TJPEGImage::ScaleCovering(int width, int height) const {
  if (data_.empty()) return jsFullSize;
  for (TJPEGScale scale : {jsEighth, jsQuarter, jsHalf})
    if (ScaledWidth(scale) >= width && ScaledHeight(scale) >= height) return scale;
  return jsFullSize;
}

void TJPEGImage::SetSmoothing(bool value) {
  if (value == smoothing_) return;
  smoothing_ = value;
  DecodeSettingChanged();
}

void TJPEGImage::SetUseMetadata(bool value) {
  if (value == useMetadata_) return;
  useMetadata_ = value;
  if (metadata_.Orientation() != 1) DecodeSettingChanged();
}

void TJPEGImage::SetMetadata(JpegMetadata metadata) {
  const bool turnChanges = useMetadata_ && metadata.Orientation() != metadata_.Orientation();
  metadata_ = std::move(metadata);
  if (turnChanges) DecodeSettingChanged();
}

void TJPEGImage::DecodeSettingChanged() {
  // An assigned bitmap without compressed data is the only copy of the picture: it stays.
  if (!data_.empty() && bitmap_) {
    bitmap_.reset();
    SetPaletteModified(true);
  }
  Changed();
}

void RegisterJPEGImage(bool useMetadata) {
  const auto factory = [useMetadata] {
    auto image = std::make_unique<TJPEGImage>();
    image->SetUseMetadata(useMetadata);
    return image;
  };
  TPicture::RegisterFileFormat("jpeg", "JPEG图像文件", factory);
  TPicture::RegisterFileFormat("jpg", "JPEG图像文件", factory);
}

}  // namespace velto

/*
 * Reads an AVIF file through the row interface. The constructor parses the boxes into State, which
 * fixes the upright size and checks it against the pixel ceiling. The first ReadRows, SkipRows or
 * Finish decodes the whole picture into an upright 8-bit Dib, and rows are copied out from nextRow
 * on. Finish collects the EXIF, XMP and ICC blocks and frees the picture and the decoder; any row
 * call after that raises the range error.
 */
#include <algorithm>
#include <cstring>

#include "platform/avif/AvifCodec.h"
#include "platform/avif/AvifLibrary.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/graphics/DecodedSamples.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

namespace {

std::vector<uint8_t> BytesOf(const avifRWData& data) { return {data.data, data.data + data.size}; }

}  // namespace

struct AvifReader::State {
  // Fixed once the boxes are parsed.
  avif::Decoder decoder;
  PictureInfo info;
  int orientation = 1;  // what the file's irot and imir do to the stored picture
  // The picture, upright, decoded at the first row.
  Dib picture;
  // Progress.
  int nextRow = 0;
  bool finished = false;
  PictureMetadata metadata;

  explicit State(avif::Decoder parsed) : decoder(std::move(parsed)) {
    info = avif::InfoOf(*decoder);
    orientation = avif::OrientationOf(*decoder->image);
    // Checked on the upright size and channel count before any pixel is decoded, so a picture
    // beyond the ceiling already fails in the constructor.
    CheckPicturePixels(static_cast<uint64_t>(info.width), static_cast<uint64_t>(info.height), Channels());
  }

  int Channels() const { return HasAlpha(info.kind) ? 4 : 3; }

  // Decodes the first picture into blue-green-red(-alpha) rows of 8 bits, alpha straight, and
  // turns it upright.
  void Decode() {
    Check(avifDecoderNextImage(decoder.get()));
    const avifImage& image = *decoder->image;
    const bool alpha = HasAlpha(info.kind);
    Dib stored;
    stored.Allocate(static_cast<int>(image.width), static_cast<int>(image.height),
                    alpha ? DibFormat::Bgra32 : DibFormat::Bgr24);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &image);
    rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    // The colours as the file has them: made straight below, after the rounding.
    rgb.alphaPremultiplied = image.alphaPremultiplied;
    // Samples per row: a 300-pixel-wide picture with alpha has 1200.
    const size_t samples = size_t(image.width) * Channels();
    ByteBlock deep;
    // With more than 8 bits per sample, libavif writes 16-bit samples (two bytes each) into the
    // temporary block. An 8-bit picture is converted straight into stored's rows.
    if (image.depth > 8) {
      // The file's own depth, so that the rounding to 8 bits is ours (see DecodedSamples.h).
      deep = AllocateVector<uint8_t, LargeBlockAllocator<uint8_t>>(CheckedAllocationSize(samples * 2, image.height));
      rgb.pixels = deep.data();
      rgb.rowBytes = static_cast<uint32_t>(samples * 2);
    } else {
      rgb.pixels = stored.Row(0);
      rgb.rowBytes = static_cast<uint32_t>(stored.RowBytes());
    }
    Check(avifImageYUVToRGB(&image, &rgb));
    for (int y = 0; y < stored.height; ++y) {
      if (!deep.empty())
        RoundSamplesTo8Bits(reinterpret_cast<const uint16_t*>(deep.data() + size_t(y) * rgb.rowBytes), samples,
                            static_cast<int>(image.depth), stored.Row(y));
      // Alpha is made straight on the 8-bit row, after any rounding, because the conversion kept
      // the file's premultiplied colours.
      if (alpha && image.alphaPremultiplied) UnpremultiplyAlpha(stored.Row(y), image.width);
    }
    // Any orientation but 1 makes a turned copy. Under orientation 6, a stored 400 x 300 picture
    // becomes 300 x 400, matching info.
    picture = orientation == 1 ? std::move(stored) : UprightDib(stored, orientation);
  }

  void Check(avifResult result) const {
    // The byte count reported for an out-of-memory result is that of the 8-bit picture: 100 x 50
    // with alpha gives 20000.
    avif::Check(result, decoder->diag.error, uint64_t(info.width) * uint64_t(info.height) * Channels());
  }

  void CheckRange(int count) const {
    // A negative count, a count beyond the rows left, or any call after Finish raises. With height
    // 10 and nextRow 8, a count of 3 fails while 2 passes.
    if (count < 0 || count > info.height - nextRow || finished) throw EInvalidGraphicOperation(msg::kScanLineRange);
  }
};

AvifReader::AvifReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

AvifReader::AvifReader(const std::string& path) : AvifReader(std::make_unique<State>(avif::ParseFile(path, true))) {}

AvifReader::AvifReader(const uint8_t* data, size_t size)
    : AvifReader(std::make_unique<State>(avif::ParseMemory(data, size))) {}

AvifReader::~AvifReader() = default;

const PictureInfo& AvifReader::Info() const { return state_->info; }

void AvifReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  State& state = *state_;
  state.CheckRange(count);
  // Decoding waits for the first row call, so a caller who only asks for Info decodes no pixel.
  if (state.picture.Empty()) state.Decode();
  const size_t bytes = Dib::PixelBytesFor(state.picture.width, state.picture.format);
  // Only a row's pixel bytes are copied, not any padding of the Dib's rows; stride spaces the
  // caller's rows.
  for (int i = 0; i < count; ++i) std::memcpy(rows + i * stride, state.picture.Row(state.nextRow + i), bytes);
  state.nextRow += count;
}

void AvifReader::SkipRows(int count) {
  State& state = *state_;
  state.CheckRange(count);
  if (state.picture.Empty()) state.Decode();
  state.nextRow += count;
}

const PictureMetadata& AvifReader::Finish() {
  State& state = *state_;
  if (!state.finished) {
    if (state.picture.Empty()) state.Decode();
    const avifImage& image = *state.decoder->image;
    state.metadata.exif = TiffBlockOf(BytesOf(image.exif));
    state.metadata.xmp = BytesOf(image.xmp);
    state.metadata.icc = BytesOf(image.icc);
    // The picture and decoder are released once the metadata is copied. finished makes a later
    // Finish return the same metadata without decoding again.
    state.picture = Dib();
    state.decoder.reset();
    state.finished = true;
  }
  return state.metadata;
}

}  // namespace velto

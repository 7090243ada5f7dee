#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/png/PngCodec.h"
#include "platform/png/PngHeader.h"

namespace velto {

namespace {

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Refuses, before libpng takes any memory for it, a file that is no PNG or whose IHDR declares a
// picture beyond the pixel ceiling. A header broken otherwise is left to libpng to report. The
// stream is left where it was.
void CheckDeclaration(TStream& in) {
  uint8_t head[png::kDeclarationBytes] = {};
  const int64_t start = in.Position();
  const int64_t got = in.Read(head, sizeof head);
  in.SetPosition(start);
  if (got < 8 || png_sig_cmp(head, 0, 8) != 0) throw EInvalidGraphic(msg::kNotPng);
  if (got < png::kDeclarationBytes || std::memcmp(head + 12, "IHDR", 4) != 0) return;
  const uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
  if (width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX) return;
  CheckPicturePixels(width, height, (head[25] & PNG_COLOR_MASK_ALPHA) ? 4 : 3);
}

// An interlaced picture is decoded whole before its first row can be handed out, so its file must
// be able to describe what it declares. Deflate makes at most 1032 bytes of one, so a file shorter
// than its rows' data / 1032 cannot hold them; and as for GIF, a picture of more than 4096 pixels
// for each byte of its file is mostly blank. Up to 16 megapixels (about 64 MB decoded) a picture
// is taken as declared.
constexpr uint64_t kPixelsTakenAsDeclared = uint64_t(1) << 24;
constexpr uint64_t kMaxPixelsPerFileByte = 4096;
constexpr uint64_t kMaxInflation = 1032;

void CheckWholePicture(png_structp png, png_infop info, uint64_t fileBytes, uint64_t outputChannels) {
  const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const uint64_t bitsPerPixel = uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
  const uint64_t pixels = width * height;                                    // at most kMaxPicturePixels
  const uint64_t dataBytes = ((width * bitsPerPixel + 7) / 8 + 1) * height;  // a filter byte a row
  if (pixels > kPixelsTakenAsDeclared &&
      (pixels > kMaxPixelsPerFileByte * fileBytes || dataBytes > kMaxInflation * fileBytes))
    ThrowOutOfMemory(pixels * outputChannels);
}

// The calls into libpng, each under its own jump point (see PngLibrary.h).

// Asks for 8-bit blue-green-red rows, with alpha when the picture has any, and starts the reading.
bool StartRows(png_structp png, png_infop info, bool alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);  // a palette to its colours, grey to 8 bits, tRNS to alpha
  // A palette whose tRNS leaves every colour opaque has no alpha to carry.
  if (!alpha) png_set_strip_alpha(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRowsInto(png_structp png, uint8_t* rows, ptrdiff_t stride, int count) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int i = 0; i < count; ++i) png_read_row(png, rows + stride * i, nullptr);
  return true;
}

bool ReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool ReadEnd(png_structp png, png_infop endInfo) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, endInfo);
  return true;
}

// Adds what one info struct holds to metadata, where metadata has none of that kind yet.
void CollectMetadata(png_structp png, png_infop info, PictureMetadata& metadata) {
  png_bytep exif = nullptr;
  png_uint_32 exifBytes = 0;
  if (metadata.exif.empty() && png_get_eXIf_1(png, info, &exifBytes, &exif) && exif)
    metadata.exif = TiffBlockOf(std::vector<uint8_t>(exif, exif + exifBytes));
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileBytes = 0;
  if (metadata.icc.empty() && png_get_iCCP(png, info, &name, &compression, &profile, &profileBytes) && profile)
    metadata.icc.assign(profile, profile + profileBytes);
  png_textp texts = nullptr;
  const int textCount = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < textCount && metadata.xmp.empty(); ++i) {
    if (std::strcmp(texts[i].key, png::kXmpKeyword) != 0 || !texts[i].text) continue;
    metadata.xmp.assign(texts[i].text, texts[i].text + std::strlen(texts[i].text));
  }
}

}  // namespace

struct PngReader::State {
  explicit State(const std::string& path) : in(path, TFileMode::fmOpenRead), reader(in) {}

  TFileStream in;
  png::ReadStruct reader;
  PictureInfo info;
  bool interlaced = false;
  int nextRow = 0;  // the next row ReadRows hands out
  ByteBlock whole;  // an interlaced picture, decoded when its first row is asked for
  bool finished = false;
  PictureMetadata metadata;

  size_t RowBytes() const { return size_t(info.width) * (HasAlpha(info.kind) ? 4 : 3); }

  void DecodeWhole() {
    whole = AllocateVector<uint8_t, LargeBlockAllocator<uint8_t>>(CheckedAllocationSize(RowBytes(), info.height));
    std::vector<png_bytep> rows = AllocateVector<png_bytep>(info.height);
    for (int y = 0; y < info.height; ++y) rows[y] = whole.data() + y * RowBytes();
    if (!ReadImage(reader.png, rows.data())) reader.Raise();
  }
};

PngReader::PngReader(const std::string& path) : state_(std::make_unique<State>(path)) {
  State& state = *state_;
  png_structp png = state.reader.png;
  png_infop info = state.reader.info;
  CheckDeclaration(state.in);
  if (!png::ReadHeaderChunks(png, info)) state.reader.Raise();
  state.info = png::InfoOf(png, info);
  state.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  if (state.interlaced)
    CheckWholePicture(png, info, static_cast<uint64_t>(state.in.Size()), HasAlpha(state.info.kind) ? 4 : 3);
  if (!StartRows(png, info, HasAlpha(state.info.kind))) state.reader.Raise();
}

PngReader::~PngReader() = default;

const PictureInfo& PngReader::Info() const { return state_->info; }

void PngReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  State& state = *state_;
  count = std::min(count, state.info.height - state.nextRow);
  if (count <= 0) return;
  if (!state.interlaced) {
    if (!ReadRowsInto(state.reader.png, rows, stride, count)) state.reader.Raise();
  } else {
    if (state.whole.empty()) state.DecodeWhole();
    for (int i = 0; i < count; ++i)
      std::memcpy(rows + stride * i, state.whole.data() + (state.nextRow + i) * state.RowBytes(), state.RowBytes());
  }
  state.nextRow += count;
}

const PictureMetadata& PngReader::Finish() {
  State& state = *state_;
  if (state.finished) return state.metadata;
  SkipRows(state.info.height - state.nextRow);
  if (!ReadEnd(state.reader.png, state.reader.endInfo)) state.reader.Raise();
  CollectMetadata(state.reader.png, state.reader.info, state.metadata);
  CollectMetadata(state.reader.png, state.reader.endInfo, state.metadata);
  state.finished = true;
  return state.metadata;
}

}  // namespace velto

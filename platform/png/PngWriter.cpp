#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/graphics/PictureSamples.h"
#include "platform/png/PngCodec.h"
#include "platform/png/PngLibrary.h"

namespace velto {

namespace {

// Chosen by measurement against ImageMagick's PNG output (docs/performance.md): level 7 with every
// filter tried on each row gives its sizes (within 0.3% on photographs, 2% smaller on a screenshot)
// in less time than its command; level 6 is a quarter faster but 1-2% larger on photographs.
constexpr int kZlibLevel = 7;
constexpr int kFilters = PNG_ALL_FILTERS;

// A photograph's filtered rows hold hardly a repeat further back than the pixel before: matching
// only runs codes them in a third of the time, at most 1% larger (640-pixel outputs of the bench
// photographs: 0.0-1.1%; 45 ms instead of 120 for one of them). A screenshot's rows repeat whole
// glyphs and borders, which only the full search finds (run-length alone doubles its file). The
// tell is how often a pixel equals its left neighbour: a few percent in photographs, more than half
// in screenshots.
bool LooksPhotographic(const Dib& pixels, int channels) {
  uint64_t repeats = 0;
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = pixels.Row(y);
    for (int x = 1; x < pixels.width; ++x)
      repeats += std::equal(row + channels * (x - 1), row + channels * x, row + channels * x);
  }
  return repeats * 4 < uint64_t(pixels.width) * uint64_t(pixels.height);
}

int ColorTypeOf(PixelKind kind) {
  switch (kind) {
    case PixelKind::Grey:
      return PNG_COLOR_TYPE_GRAY;
    case PixelKind::GreyAlpha:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PixelKind::Rgb:
      return PNG_COLOR_TYPE_RGB;
    case PixelKind::Rgba:
      return PNG_COLOR_TYPE_RGB_ALPHA;
  }
  return PNG_COLOR_TYPE_RGB;
}

// What the encoding needs, made ready before its jump point.
struct Plan {
  const Dib* pixels = nullptr;
  int inChannels = 3;
  PixelKind kind = PixelKind::Rgb;
  uint8_t* packedRow = nullptr;
  const PictureMetadata* metadata = nullptr;
  png_text* xmp = nullptr;  // null without a packet
  bool photographic = false;
};

// Under its own jump point (see PngLibrary.h).
bool Encode(png_structp png, png_infop info, const Plan& plan) {
  if (setjmp(png_jmpbuf(png))) return false;
  const Dib& pixels = *plan.pixels;
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
               ColorTypeOf(plan.kind), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kZlibLevel);
  if (plan.photographic) png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters);
  const PictureMetadata& metadata = *plan.metadata;
  if (!metadata.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(metadata.exif.size()),
                   const_cast<png_bytep>(metadata.exif.data()));
  if (!metadata.icc.empty()) {
    // A profile libpng refuses (broken, or for another colour space) is only warned about and left
    // out: the picture is still written.
    png_set_benign_errors(png, 1);
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.icc.data(),
                 static_cast<png_uint_32>(metadata.icc.size()));
  }
  if (plan.xmp) png_set_text(png, info, plan.xmp, 1);
  png_write_info(png, info);
  for (int y = 0; y < pixels.height; ++y) {
    PackSamples(pixels.Row(y), plan.inChannels, plan.kind, plan.packedRow, pixels.width);
    png_write_row(png, plan.packedRow);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void WritePng(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  if (pixels.format != DibFormat::Bgr24 && pixels.format != DibFormat::Bgra32)
    throw EInvalidGraphic(msg::kInvalidBitmap);
  std::vector<uint8_t> packedRow =
      AllocateVector<uint8_t>(CheckedAllocationSize(uint64_t(std::max(pixels.width, 0)), SamplesOf(options.kind)));
  // libpng takes the packet's length from its text, so it ends at its first NUL as it would in the file.
  std::string xmpText(options.metadata.xmp.begin(), options.metadata.xmp.end());
  png_text xmp{};
  xmp.compression = PNG_ITXT_COMPRESSION_NONE;
  xmp.key = const_cast<char*>(png::kXmpKeyword);
  xmp.text = xmpText.data();

  Plan plan;
  plan.pixels = &pixels;
  plan.inChannels = pixels.format == DibFormat::Bgra32 ? 4 : 3;
  plan.kind = options.kind;
  plan.photographic = LooksPhotographic(pixels, plan.inChannels);
  plan.packedRow = packedRow.data();
  plan.metadata = &options.metadata;
  plan.xmp = xmpText.empty() ? nullptr : &xmp;
  png::WriteStruct writer(out);
  if (!Encode(writer.png, writer.info, plan)) writer.Raise();
}

}  // namespace velto

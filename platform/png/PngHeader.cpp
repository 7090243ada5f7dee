/*
 * Reads a PNG's header chunks through libpng and turns them into a PictureInfo: size, pixel kind
 * from colour type and transparency, and orientation from an eXIf chunk when there is one.
 * ReadPngInfo sets up the reader, tells libpng to skip the compressed chunks, reads the header
 * under a setjmp guard, then asks InfoOf for the facts; a libpng error or a stream exception gives
 * nothing.
 */
#include "platform/png/PngHeader.h"

#include "platform/core/Exceptions.h"
#include "platform/png/PngCodec.h"

namespace velto::png {

namespace {

// Whether any colour of the palette is less than opaque in the tRNS chunk.
bool PaletteHasAlpha(png_structp png, png_infop info) {
  png_bytep alpha = nullptr;
  int count = 0;
  if (!png_get_tRNS(png, info, &alpha, &count, nullptr) || !alpha) return false;
  // A tRNS entry of 255 is fully opaque, so a palette whose entries all are 255 keeps the Rgb
  // kind.
  for (int i = 0; i < count; ++i)
    if (alpha[i] != 255) return true;
  return false;
}

PixelKind KindOf(png_structp png, png_infop info) {
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY:
      return transparency ? PixelKind::GreyAlpha : PixelKind::Grey;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return PixelKind::GreyAlpha;
    case PNG_COLOR_TYPE_PALETTE:
      return PaletteHasAlpha(png, info) ? PixelKind::Rgba : PixelKind::Rgb;
    case PNG_COLOR_TYPE_RGB:
      return transparency ? PixelKind::Rgba : PixelKind::Rgb;
    default:
      return PixelKind::Rgba;
  }
}

// The compressed chunks the header-only look has no use for; libpng passes over them unread.
constexpr png_byte kChunksNotLookedAt[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT";

}  // namespace

bool ReadHeaderChunks(png_structp png, png_infop info) {
  // libpng reports an error by jumping back here, which makes the call return false instead of
  // running on.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

PictureInfo InfoOf(png_structp png, png_infop info) {
  PictureInfo facts;
  facts.width = static_cast<int>(png_get_image_width(png, info));
  facts.height = static_cast<int>(png_get_image_height(png, info));
  facts.kind = KindOf(png, info);
  png_bytep exif = nullptr;
  png_uint_32 exifBytes = 0;
  if (png_get_eXIf_1(png, info, &exifBytes, &exif) && exif) {
    PictureMetadata metadata;
    // The eXIf bytes may carry an Exif header or not; TiffBlockOf strips it, and an empty result
    // gives orientation 1.
    metadata.exif = TiffBlockOf(std::vector<uint8_t>(exif, exif + exifBytes));
    facts.orientation = metadata.Orientation();
  }
  facts.lossless = true;
  return facts;
}

}  // namespace velto::png

namespace velto {

std::optional<PictureInfo> ReadPngInfo(const std::string& path) {
  try {
    TFileStream in(path, TFileMode::fmOpenRead);
    png::ReadStruct reader(in);
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, png::kChunksNotLookedAt,
                                static_cast<int>(sizeof png::kChunksNotLookedAt / 5));
    if (!png::ReadHeaderChunks(reader.png, reader.info)) return std::nullopt;
    return png::InfoOf(reader.png, reader.info);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace velto

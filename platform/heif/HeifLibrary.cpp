#include "platform/heif/HeifLibrary.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto::heif {

namespace {

// A metadata item may take this much memory: far above any camera's metadata, far below what a
// lying item length could ask for. A larger one is left out.
constexpr size_t kMaxMetadataBytes = size_t(16) << 20;

// The longest side of any image libheif decodes, the tiles, grids and overlays a picture is made
// of among them: the side of the square at the pixel ceiling, so that no single image costs more
// than the ceiling allows. (The shown size alone says nothing of an overlay's canvas or of a
// thumbnail's coded image.) Under the fuzzer, the side of its 16-megapixel allowance.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int kMaxImageSide = 16384;
#else
constexpr int kMaxImageSide = 4096;
#endif
static_assert(uint64_t(kMaxImageSide) * kMaxImageSide <= kMaxPicturePixels);

// Both cores for the tiles of a grid picture (a phone's photograph is a grid of 512 x 512 tiles).
constexpr int kDecodingThreads = 2;

// The bytes of metadata item id of image, or nothing when it is too large or cannot be read.
std::vector<uint8_t> MetadataItem(const heif_image_handle* image, heif_item_id id) {
  const size_t size = heif_image_handle_get_metadata_size(image, id);
  if (size == 0 || size > kMaxMetadataBytes) return {};
  std::vector<uint8_t> bytes(size);
  if (heif_image_handle_get_metadata(image, id, bytes.data()).code != heif_error_Ok) return {};
  return bytes;
}

// The first item of image of type (and, for "mime" items, content type), or nothing.
std::vector<uint8_t> FirstMetadataItem(const heif_image_handle* image, const char* type, const char* contentType) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(image, type);
  if (count <= 0) return {};
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  heif_image_handle_get_list_of_metadata_block_IDs(image, type, ids.data(), count);
  for (const heif_item_id id : ids) {
    if (contentType && std::strcmp(heif_image_handle_get_metadata_content_type(image, id), contentType) != 0) continue;
    if (std::vector<uint8_t> bytes = MetadataItem(image, id); !bytes.empty()) return bytes;
  }
  return {};
}

}  // namespace

void Check(const heif_error& error, uint64_t pictureBytes) {
  if (error.code == heif_error_Ok) return;
  if (error.code == heif_error_Memory_allocation_error || error.subcode == heif_suberror_Security_limit_exceeded)
    ThrowOutOfMemory(pictureBytes);
  if (error.subcode == heif_suberror_End_of_data) throw EInvalidGraphic(msg::kHeifTruncated);
  if (error.code == heif_error_Unsupported_filetype || error.subcode == heif_suberror_No_ftyp_box)
    throw EInvalidGraphic(msg::kHeifNotHeif);
  throw EInvalidGraphic(Format(msg::kHeifError, std::string(error.message ? error.message : "")));
}

Context NewReadingContext() {
  Context context(heif_context_alloc());
  if (!context) throw EOutOfResources(msg::kOutOfResources);
  heif_context_set_maximum_image_size_limit(context.get(), kMaxImageSide);
  heif_context_set_max_decoding_threads(context.get(), kDecodingThreads);
  return context;
}

Context ReadFile(const std::string& path) {
  Context context = NewReadingContext();
  const heif_error error = heif_context_read_from_file(context.get(), path.c_str(), nullptr);
  if (error.code == heif_error_Input_does_not_exist) throw EFOpenError(Format(msg::kFOpenError, path));
  Check(error);
  return context;
}

Context ReadMemory(const uint8_t* data, size_t size) {
  Context context = NewReadingContext();
  Check(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
  return context;
}

Handle PrimaryImage(heif_context* context) {
  heif_image_handle* handle = nullptr;
  Check(heif_context_get_primary_image_handle(context, &handle));
  return Handle(handle);
}

PictureInfo InfoOf(const heif_image_handle* primary) {
  PictureInfo info;
  // The size after the file's rotation: libheif swaps the stored sides for a quarter turn.
  info.width = heif_image_handle_get_width(primary);
  info.height = heif_image_handle_get_height(primary);
  info.kind = heif_image_handle_has_alpha_channel(primary) ? PixelKind::Rgba : PixelKind::Rgb;
  return info;
}

void CheckImagePixels(const heif_image_handle* image, int channels) {
  const auto side = [](int pixels) { return static_cast<uint64_t>(std::max(pixels, 0)); };
  CheckPicturePixels(side(heif_image_handle_get_width(image)), side(heif_image_handle_get_height(image)), channels);
}

PictureMetadata MetadataOf(const heif_image_handle* image) {
  PictureMetadata metadata;
  metadata.exif = TiffBlockOf(FirstMetadataItem(image, "Exif", nullptr));
  metadata.xmp = FirstMetadataItem(image, "mime", "application/rdf+xml");
  const size_t iccBytes = heif_image_handle_get_raw_color_profile_size(image);
  if (iccBytes > 0 && iccBytes <= kMaxMetadataBytes) {
    metadata.icc.resize(iccBytes);
    if (heif_image_handle_get_raw_color_profile(image, metadata.icc.data()).code != heif_error_Ok) metadata.icc.clear();
  }
  return metadata;
}

}  // namespace velto::heif

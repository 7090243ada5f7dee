#include <algorithm>
#include <exception>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"
#include "platform/heif/HeifCodec.h"
#include "platform/heif/HeifLibrary.h"

namespace velto {

namespace {

// x265's preset, measured on two 640 x 480 photographs at quality 89 (two cores shared with other
// work): ultrafast codes one in 130 to 200 ms, superfast to medium in 290 to 730 ms for files 2 to
// 15 % smaller. The library's default (slow) takes seconds. A batch's outputs are small pictures,
// written many at a time: the fastest preset is worth its size.
constexpr const char* kX265Preset = "ultrafast";

struct EncodingOptionsDeleter {
  void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

// Raises the program's error for a failed step of the encoding.
void CheckEncoding(const heif_error& error, uint64_t pictureBytes) {
  if (error.code == heif_error_Ok) return;
  if (error.code == heif_error_Memory_allocation_error) ThrowOutOfMemory(pictureBytes);
  throw EInvalidGraphic(Format(msg::kHeifEncodeFailed, std::string(error.message ? error.message : "")));
}

// The stream the library writes the file to, and what it raised: the exception waits until the
// library has returned, so that none crosses its frames.
struct Output {
  TStream* stream = nullptr;
  std::exception_ptr error;
};

heif_error WriteToStream(heif_context*, const void* data, size_t size, void* userdata) {
  Output& output = *static_cast<Output*>(userdata);
  try {
    output.stream->WriteBuffer(data, static_cast<int64_t>(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
  } catch (...) {
    output.error = std::current_exception();
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
  }
}

// The pixels as the library's interleaved red-green-blue(-alpha) image.
heif::Image ImageOf(const Dib& pixels, bool alpha, uint64_t pictureBytes) {
  heif_image* created = nullptr;
  CheckEncoding(heif_image_create(pixels.width, pixels.height, heif_colorspace_RGB,
                                  alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created),
                pictureBytes);
  heif::Image image(created);
  CheckEncoding(heif_image_add_plane(created, heif_channel_interleaved, pixels.width, pixels.height, 8), pictureBytes);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
  const int inChannels = pixels.format == DibFormat::Bgra32 ? 4 : 3;
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* from = pixels.Row(y);
    uint8_t* to = plane + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < pixels.width; ++x, from += inChannels) {
      *to++ = from[2];
      *to++ = from[1];
      *to++ = from[0];
      if (alpha) *to++ = from[3];
    }
  }
  return image;
}

}  // namespace

void WriteHeif(const Dib& pixels, const PictureWriteOptions& options, TStream& out) {
  if (pixels.format != DibFormat::Bgr24 && pixels.format != DibFormat::Bgra32)
    throw EInvalidGraphic(msg::kInvalidBitmap);
  const bool alpha = HasAlpha(options.kind) && pixels.format == DibFormat::Bgra32;
  const uint64_t pictureBytes = uint64_t(std::max(pixels.width, 0)) * uint64_t(std::max(pixels.height, 0)) * 4;
  const heif::Context context(heif_context_alloc());
  if (!context) throw EOutOfResources(msg::kOutOfResources);

  heif_encoder* found = nullptr;
  CheckEncoding(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &found), pictureBytes);
  const heif::Encoder encoder(found);
  CheckEncoding(heif_encoder_set_lossy_quality(found, std::clamp(options.quality, 1, 100)), pictureBytes);
  CheckEncoding(heif_encoder_set_parameter(found, "preset", kX265Preset), pictureBytes);

  const heif::Image image = ImageOf(pixels, alpha, pictureBytes);
  const PictureMetadata& metadata = options.metadata;
  if (!metadata.icc.empty())
    CheckEncoding(heif_image_set_raw_color_profile(image.get(), "prof", metadata.icc.data(), metadata.icc.size()),
                  pictureBytes);
  const std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter> encoding(heif_encoding_options_alloc());
  if (!encoding) throw EOutOfResources(msg::kOutOfResources);
  encoding->save_alpha_channel = alpha;
  heif_image_handle* encoded = nullptr;
  CheckEncoding(heif_context_encode_image(context.get(), image.get(), found, encoding.get(), &encoded), pictureBytes);
  const heif::Handle handle(encoded);
  // libheif puts the offset of the TIFF header before the block itself.
  if (!metadata.exif.empty())
    CheckEncoding(heif_context_add_exif_metadata(context.get(), encoded, metadata.exif.data(),
                                                 static_cast<int>(metadata.exif.size())),
                  pictureBytes);
  if (!metadata.xmp.empty())
    CheckEncoding(heif_context_add_XMP_metadata(context.get(), encoded, metadata.xmp.data(),
                                                static_cast<int>(metadata.xmp.size())),
                  pictureBytes);

  Output output{&out, nullptr};
  heif_writer writer{1, WriteToStream};
  const heif_error written = heif_context_write(context.get(), &writer, &output);
  if (output.error) std::rethrow_exception(output.error);
  CheckEncoding(written, pictureBytes);
}

}  // namespace velto

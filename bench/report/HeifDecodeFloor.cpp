// The decode floor for HEIF files in the performance report: libheif reads the file and decodes
// the primary image into one block of interleaved 8-bit red-green-blue (with alpha when it has
// any), upright, on both cores as the program's reader asks, and nothing more (no output), so its
// time is what any HEIF reader must at least spend.
// Usage: heif_decode_floor FILE.heic

#include <libheif/heif.h>

#include <cstdio>

namespace velto {

int DecodeOnly(const char* path) {
  heif_context* context = heif_context_alloc();
  heif_context_set_max_decoding_threads(context, 2);
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  heif_error error = heif_context_read_from_file(context, path, nullptr);
  if (error.code == heif_error_Ok) error = heif_context_get_primary_image_handle(context, &handle);
  if (error.code == heif_error_Ok) {
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    error = heif_decode_image(handle, &image, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  }
  if (error.code != heif_error_Ok) std::fprintf(stderr, "%s: %s\n", path, error.message);
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  return error.code == heif_error_Ok ? 0 : 1;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.heic\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}

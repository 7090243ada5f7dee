// The decode floor for WebP files in the performance report: libwebp decodes the whole picture
// at once into one block of 24-bit pixels (32-bit with alpha), as dwebp does, and nothing more (no
// output), so its time is what any WebP reader must at least spend.
// Usage: webp_decode_floor FILE.webp

#include <webp/decode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace velto {

int DecodeOnly(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(file.data(), file.size(), &config.input) != VP8_STATUS_OK) {
    std::fprintf(stderr, "%s: no WebP file\n", path);
    return 1;
  }
  config.output.colorspace = config.input.has_alpha ? MODE_BGRA : MODE_BGR;
  const VP8StatusCode status = WebPDecode(file.data(), file.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) std::fprintf(stderr, "%s: decoding failed (%d)\n", path, static_cast<int>(status));
  return status == VP8_STATUS_OK ? 0 : 1;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.webp\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}

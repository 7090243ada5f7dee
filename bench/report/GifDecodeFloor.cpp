// The decode floor for GIF files in the performance report: giflib reads every frame and
// decompresses its LZW data to palette indices, and nothing more (no colour lookup, no
// compositing, no output), so its time is what any GIF reader must at least spend.
// Usage: gif_decode_floor FILE.gif

#include <gif_lib.h>

#include <cstdio>

namespace velto {

int DecodeOnly(const char* path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path, &error);
  if (!gif) {
    std::fprintf(stderr, "%s: %s\n", path, GifErrorString(error));
    return 1;
  }
  const bool read = DGifSlurp(gif) == GIF_OK;
  if (!read) std::fprintf(stderr, "%s: %s\n", path, GifErrorString(gif->Error));
  else if (gif->ImageCount == 0) std::fprintf(stderr, "%s: no image\n", path);
  const bool decoded = read && gif->ImageCount > 0;
  DGifCloseFile(gif, &error);
  return decoded ? 0 : 1;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.gif\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}

// The decode floor for TIFF files in the performance report: libtiff decodes every strip (or
// tile) of the first directory into one buffer of its samples, as they are stored, and nothing
// more (no conversion, no output), so its time is what any TIFF reader must at least spend.
// Usage: tiff_decode_floor FILE.tif

#include <tiffio.h>

#include <cstdio>
#include <vector>

namespace velto {

int DecodeOnly(const char* path) {
  TIFF* tiff = TIFFOpen(path, "r");
  if (!tiff) {
    std::fprintf(stderr, "%s: no TIFF file\n", path);
    return 1;
  }
  const bool tiled = TIFFIsTiled(tiff);
  const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  const tmsize_t pieceBytes = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
  std::vector<uint8_t> picture(static_cast<size_t>(pieceBytes) * pieces);
  int status = 0;
  for (uint32_t i = 0; i < pieces && status == 0; ++i) {
    uint8_t* to = picture.data() + static_cast<size_t>(pieceBytes) * i;
    const tmsize_t got = tiled ? TIFFReadEncodedTile(tiff, i, to, pieceBytes) : TIFFReadEncodedStrip(tiff, i, to, pieceBytes);
    if (got < 0) status = 1;
  }
  TIFFClose(tiff);
  if (status != 0) std::fprintf(stderr, "%s: decoding failed\n", path);
  return status;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.tif\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}

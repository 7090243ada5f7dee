// The decode floor for AVIF files in the performance report: libavif parses the file and dav1d
// decodes the first picture on both cores, as the program's reader asks, into one block of 8-bit
// blue-green-red (with alpha when it has any), and nothing more (no turn, no output), so its
// time is what any AVIF reader must at least spend.
// Usage: avif_decode_floor FILE.avif

#include <avif/avif.h>

#include <cstdio>
#include <vector>

namespace velto {

int DecodeOnly(const char* path) {
  avifDecoder* decoder = avifDecoderCreate();
  if (avifCodecName(AVIF_CODEC_CHOICE_DAV1D, AVIF_CODEC_FLAG_CAN_DECODE)) decoder->codecChoice = AVIF_CODEC_CHOICE_DAV1D;
  decoder->maxThreads = 2;
  avifResult result = avifDecoderSetIOFile(decoder, path);
  if (result == AVIF_RESULT_OK) result = avifDecoderParse(decoder);
  if (result == AVIF_RESULT_OK) result = avifDecoderNextImage(decoder);
  if (result == AVIF_RESULT_OK) {
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoder->image);
    rgb.format = decoder->alphaPresent ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    std::vector<uint8_t> pixels(size_t(rgb.width) * rgb.height * avifRGBImagePixelSize(&rgb));
    rgb.pixels = pixels.data();
    rgb.rowBytes = rgb.width * avifRGBImagePixelSize(&rgb);
    result = avifImageYUVToRGB(decoder->image, &rgb);
  }
  if (result != AVIF_RESULT_OK) std::fprintf(stderr, "%s: %s\n", path, avifResultToString(result));
  avifDecoderDestroy(decoder);
  return result == AVIF_RESULT_OK ? 0 : 1;
}

}  // namespace velto

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.avif\n", argv[0]);
    return 2;
  }
  return velto::DecodeOnly(argv[1]);
}

// libFuzzer target: a JPEG file loaded from arbitrary bytes and decoded in the ways the program
// decodes (full picture, fast grade's settings, grey), then encoded again. Any exception of the
// program's own kinds is a clean refusal; the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh jpeg_load_fuzz.

#include <cstddef>
#include <cstdint>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The decoding mode comes from the last byte, which a whole file keeps after its end marker,
  // so that real files seed the run unchanged.
  const uint8_t mode = data[size - 1];
  velto::TJPEGImage jpeg;
  velto::TBytesStream input(data, static_cast<int64_t>(size));
  try {
    jpeg.LoadFromStream(input);
    if (mode & 1) jpeg.SetGrayscale(true);
    if (mode & 2) jpeg.SetPerformance(velto::jpBestSpeed);
    if (mode & 4) jpeg.SetScale(velto::jsQuarter);
    velto::TBitmap bitmap;
    bitmap.Assign(&jpeg);
    velto::TJPEGImage encoded;
    encoded.Assign(&bitmap);
    velto::TMemoryStream output;
    encoded.SaveToStream(output);
  } catch (const velto::Exception&) {
  }
  return 0;
}

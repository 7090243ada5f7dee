// libFuzzer target: a bitmap file loaded from arbitrary bytes, written back and read again. Any
// exception of the program's own kinds is a clean refusal; the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh bmp_load_fuzz.

#include <cstddef>
#include <cstdint>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velto::TBitmap bitmap;
  velto::TBytesStream input(data, static_cast<int64_t>(size));
  try {
    bitmap.LoadFromStream(input);
    velto::TMemoryStream output;
    bitmap.SaveToStream(output);
    output.SetPosition(0);
    velto::TBitmap reread;
    reread.LoadFromStream(output);
    if (reread.Width() != bitmap.Width() || reread.Height() != bitmap.Height()) __builtin_trap();
  } catch (const velto::Exception&) {
  }
  return 0;
}

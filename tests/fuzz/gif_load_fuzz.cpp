// libFuzzer target: TGIFImage::LoadFromStream on arbitrary bytes, then writing what was loaded
// and reading that back. Any exception of the program's own kinds is a clean refusal; the
// sanitizers report everything else.
//
// Image size is capped early, in two places: the library, built with
// FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION, refuses single frames of more than a few megapixels,
// and the progress callback below stops a load whose frames together pass a budget, so that a
// small input cannot hold gigabytes through many frames.

#include <cstddef>
#include <cstdint>

#include "gif/GIFImage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace {

constexpr int64_t kPixelBudget = int64_t(1) << 22;

int64_t PixelsHeld(const velto::TGIFImage& image) {
  int64_t total = 0;
  for (int i = 0; i < image.Frames().ItemCount(); ++i) total += image.Frames().ItemAt(i)->PixelBufferSize();
  return total;
}

void CapImageSize(velto::TGIFImage& image) {
  image.OnProgress = [&image](velto::TPersistent*, velto::TProgressStage stage, uint8_t, bool, const velto::TRect&,
                              const std::string&) {
    if (stage == velto::TProgressStage::psRunning && PixelsHeld(image) > kPixelBudget)
      throw velto::EAbort("pixel budget");
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velto::TGIFImage image;
  CapImageSize(image);
  int warnings = 0;
  image.WarningHandler = [&warnings](velto::TPersistent*, uint8_t, const std::string&) { ++warnings; };
  velto::TBytesStream input(data, static_cast<int64_t>(size));
  try {
    image.LoadFromStream(input);
  } catch (const velto::Exception&) {
    // A refused file still leaves the frames read so far, which must be writable or refused
    // cleanly as well.
  }
  if (image.Empty()) return 0;

  velto::TMemoryStream output;
  try {
    image.SaveToStream(output);
  } catch (const velto::Exception&) {
    return 0;
  }
  velto::TGIFImage reread;
  CapImageSize(reread);
  output.SetPosition(0);
  try {
    reread.LoadFromStream(output);
  } catch (const velto::Exception&) {
  }
  return 0;
}

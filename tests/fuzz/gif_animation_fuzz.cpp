// libFuzzer target: random animations through the workers that keep them, resizing in both
// grades and turning. The bytes do not hold a GIF file but describe an animation, so that every
// input is one: the first byte picks the worker and the palette, the second the target size, the
// next two the screen, then come frames of seven bytes each (placement, disposal, transparency,
// loop, delay) whose pixels are the input's bytes read round. Frames may lie partly or wholly off
// the screen.
//
// Sizes are capped early: a screen and a frame of at most 64 x 64 pixels, at most 8 frames and a
// target of at most 96 pixels. A written animation must be readable, lie on its screen and last
// exactly as long as the source; anything else aborts. An exception of the program's own kinds
// is a clean refusal; the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh gif_animation_fuzz.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/workers/koda.h"
#include "gif/GIFAppExtensions.h"
#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"
#include "platform/core/Exceptions.h"
#include "tests/fuzz/ScratchFolder.h"
#include "platform/graphics/Types.h"

namespace {

using velto::fuzz::ScratchFolder;

constexpr int kMaxSide = 64;
constexpr int kMaxFrames = 8;
constexpr size_t kFrameBytes = 7;
constexpr uint8_t kColours = 4;

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Left() const { return size_ - next_; }
  uint8_t Next() { return data_[next_++]; }
  // Pixels are the input read round from its start, so a short input still fills them.
  uint8_t Round() { return size_ == 0 ? 0 : data_[round_++ % size_]; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  size_t round_ = 0;
};

// The animation the bytes describe, and its length in hundredths of a second.
std::unique_ptr<velto::TGIFImage> Animation(Bytes& bytes, int& length) {
  auto image = std::make_unique<velto::TGIFImage>();
  const int width = 1 + bytes.Next() % kMaxSide, height = 1 + bytes.Next() % kMaxSide;
  image->SetWidth(width);
  image->SetHeight(height);
  for (uint8_t i = 0; i < kColours; ++i) image->GlobalColors().AppendColor(velto::RGB(i * 80, 255 - i * 60, i * 33));
  length = 0;
  for (int i = 0; i < kMaxFrames && bytes.Left() >= kFrameBytes; ++i) {
    auto frame = std::make_unique<velto::TGIFSubImage>(image.get());
    const int left = bytes.Next() % (2 * width), top = bytes.Next() % (2 * height);
    const int frameWidth = 1 + bytes.Next() % kMaxSide, frameHeight = 1 + bytes.Next() % kMaxSide;
    frame->SetPlacement(left, top, frameWidth, frameHeight);
    const uint8_t flags = bytes.Next();
    const int transparent = flags >> 5 < kColours ? flags >> 5 : -1;
    for (int p = 0; p < frameWidth * frameHeight; ++p) frame->PixelBuffer()[p] = bytes.Round() % kColours;
    if (i == 0 && flags & 0x10) {
      auto loop = std::make_unique<velto::TGIFAppExtNSLoop>(*frame);
      loop->RepeatCount = bytes.Next();
      frame->ExtensionBlocks().Append(std::move(loop));
    } else {
      bytes.Next();
    }
    const int delay = bytes.Next();
    if (flags & 0x08) {
      auto control = std::make_unique<velto::TGIFGraphicControlExtension>(*frame);
      control->SetDisposalMethod(flags & 0x03);
      control->SetFrameDelay(delay);
      if (transparent >= 0) {
        control->SetTransparentEntry(static_cast<uint8_t>(transparent));
        control->SetTransparentFlag(true);
      }
      frame->ExtensionBlocks().Append(std::move(control));
      length += delay;
    }
    image->AddFrame(std::move(frame));
  }
  // Adding a frame beyond the screen widens it; the file keeps the screen described.
  image->ScreenHeader().ScreenRecord.LogicalWidth = static_cast<uint16_t>(width);
  image->ScreenHeader().ScreenRecord.LogicalHeight = static_cast<uint16_t>(height);
  return image;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

// The written animation lies on its screen and lasts as long as the source.
void CheckOutput(const std::string& path, int length) {
  velto::TGIFImage out;
  out.LoadFromFile(path);
  Check(out.Frames().ItemCount() >= 1);
  const velto::TRect screen = velto::Rect(0, 0, out.Width(), out.Height());
  int written = 0;
  for (int i = 0; i < out.Frames().ItemCount(); ++i) {
    const velto::TGIFSubImage& frame = *out.Frames().ItemAt(i);
    Check(velto::IntersectRect(frame.PlacementRect(), screen) == frame.PlacementRect());
    if (frame.ControlBlock()) written += frame.ControlBlock()->FrameDelay();
  }
  Check(written == length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Bytes bytes(data, size);
  const uint8_t choice = bytes.Next();
  const int worker = choice % 5;
  velto::WorkerSettings settings;
  settings.sizeText = std::to_string(1 + bytes.Next() % 96);
  settings.outputPrefix = "out-";
  settings.gif = {true, (choice / 5) % 2 != 0};
  int length = 0;
  const std::unique_ptr<velto::TGIFImage> image = Animation(bytes, length);
  if (image->Frames().ItemCount() == 0) return 0;
  const std::string path = ScratchFolder() + "/in.gif";
  image->SaveToFile(path);
  try {
    switch (worker) {
      case 0: velto::ResizeGifFast(path, settings); break;
      case 1: velto::ResizeGifQuality(path, settings); break;
      default: velto::RotateImageFile(path, worker - 2, 89, settings.outputPrefix, settings.gif); break;
    }
  } catch (const velto::Exception&) {
    return 0;
  }
  CheckOutput(ScratchFolder() + "/out-in.gif", length);
  return 0;
}

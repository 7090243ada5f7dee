// Reading a GIF stream: the image, its frames and their pixels.

#include <algorithm>

#include "gif/GIFControlExtension.h"
#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"
#include "gif/coding/LzwDecoder.h"
#include "platform/core/Memory.h"

namespace velto {

namespace {

// LZW data describes at most about 2730 pixels a byte (a 12-bit code for a string of at most
// 4095), so a frame of more than 4096 pixels for each byte of its file is mostly the fill value,
// and a screen that large mostly background no frame paints: a lying header whose few bytes
// would cost a whole picture's memory. Up to 16 megapixels (4096 x 4096, about 100 MB when
// painted and resampled) a screen or frame is taken as declared.
constexpr uint64_t kPixelsTakenAsDeclared = uint64_t(1) << 24;
constexpr uint64_t kMaxPixelsPerFileByte = 4096;

// Refuses, naming bytesPerPixel bytes for each of its pixels, a screen or frame its file is far
// too small to paint.
void CheckAgainstFile(uint64_t width, uint64_t height, uint64_t fileBytes, uint64_t bytesPerPixel) {
  const uint64_t pixels = width * height;  // both at most 65535
  if (pixels > kPixelsTakenAsDeclared && pixels > kMaxPixelsPerFileByte * fileBytes)
    ThrowOutOfMemory(pixels * bytesPerPixel);
}

}  // namespace

void TGIFImage::LoadFromStream(TStream& stream) {
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::kLoading);
  Reset();
  const int64_t start = stream.Position();
  try {
    screenHeader_->LoadFromStream(stream);
    // Painted, the screen takes 3 bytes a pixel.
    CheckAgainstFile(Width(), Height(), static_cast<uint64_t>(stream.Size() - start), 3);
    frames_->LoadFromStream(stream, nullptr);
    TGIFTrailer(this).LoadFromStream(stream);
  } catch (...) {
    // The frames read so far stay; the stream goes back to where the image began.
    stream.SetPosition(start);
    Progress(this, TProgressStage::psEnding, 0, true, TRect{}, gifmsg::kLoading);
    throw;
  }
  Progress(this, TProgressStage::psEnding, 100, true, TRect{}, gifmsg::kLoading);
}

void TGIFSubImage::LoadFromStream(TStream& stream) {
  Reset();
  extensionBlocks_.LoadFromStream(stream, this);

  uint8_t next;
  if (!ReadByte(stream, next)) return;  // a frame of extensions only
  StepBack(stream);
  if (next == kTrailerByte || next == 0) return;

  ReadRecord(stream, Placement);
  if (Placement.Width == 0 || Placement.Height == 0) {
    Placement.Width = static_cast<uint16_t>(parentImage_ ? parentImage_->Width() : 0);
    Placement.Height = static_cast<uint16_t>(parentImage_ ? parentImage_->Height() : 0);
    ReportWarning(kGIFWarningSeverity, gifmsg::kFrameOutsideScreen);
  }
  if (Placement.PlacementFlags & kColorTablePresent)
    localColors_.LoadEntries(stream, ColorTableEntries(Placement.PlacementFlags));
  DecodePixels(stream);
}

void TGIFSubImage::DecodePixels(TStream& stream) {
  CheckPicturePixels(Width(), Height(), 1);
  CheckAgainstFile(Width(), Height(), static_cast<uint64_t>(stream.Size()), 1);
  AllocatePixels();
  const uint8_t fill = hasTransparency_ && controlBlock_ ? controlBlock_->ControlRecord.TransparentIndex : 0;
  std::fill(pixelBuffer_.begin(), pixelBuffer_.end(), fill);
  DecodeImageData(stream, pixelBuffer_.empty() ? nullptr : pixelBuffer_.data(), Width(), Height(), IsInterlaced(),
                  [this](const std::string& message) { ReportWarning(kGIFWarningSeverity, message); });
}

}  // namespace velto

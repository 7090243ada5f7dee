// Writing a GIF stream, and the version and packed flag bytes the written blocks carry.

#include <algorithm>

#include "gif/GIFImage.h"
#include "gif/coding/GIFEncoders.h"
#include "gif/coding/GIFErrors.h"

namespace velto {

// Writes the screen header, the frames and the trailer in that order. On any exception the ending
// progress reports 0 and the exception passes on, and the bytes already written stay in the
// stream.
void TGIFImage::SaveToStream(TStream& stream) {
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::kSaving);
  try {
    screenHeader_->SaveToStream(stream);
    frames_->SaveToStream(stream);
    TGIFTrailer(this).SaveToStream(stream);
  } catch (...) {
    Progress(this, TProgressStage::psEnding, 0, true, TRect{}, gifmsg::kSaving);
    throw;
  }
  Progress(this, TProgressStage::psEnding, 100, true, TRect{}, gifmsg::kSaving);
}

// Extensions are written even for an empty frame, so a frame of extensions only keeps them. The
// flags are packed before the descriptor goes out.
void TGIFSubImage::SaveToStream(TStream& stream) {
  extensionBlocks_.SaveToStream(stream);
  if (IsEmpty()) return;
  PackFlags();
  WriteRecord(stream, Placement);
  localColors_.SaveEntries(stream);
  EncodePixels(stream);
}

void TGIFSubImage::EncodePixels(TStream& stream) {
  int bits;
  int colorLimit;
  // A local table supplies both the bits and the colour limit. Without one, the image's widest
  // index bits are used; for example, 8 bits gives a limit of 256.
  if (localColors_.EntryCount() > 0) {
    bits = localColors_.IndexBits();
    colorLimit = localColors_.EntryCount();
  } else {
    bits = parentImage_ ? parentImage_->MaxIndexBits() : 0;
    colorLimit = 1 << bits;
  }
  std::unique_ptr<TGIFEncoder> encoder;
  // Uses RLE only when the image asks for it, so a frame with no image is always written with LZW.
  if (parentImage_ && parentImage_->CompressionKind == CompressRLE)
    encoder = std::make_unique<TRLEEncoder>();
  else
    encoder = std::make_unique<TLZWEncoder>();
  encoder->Encode(stream, bits, colorLimit, PixelBuffer(), IsInterlaced(), Height(), Width());
}

int TGIFSubImage::RequiredVersion() const {
  // Needs version 2 for a sorted local table or for any extension at all.
  return localColors_.IsSorted() || extensionBlocks_.ItemCount() > 0 ? 2 : 1;
}

int TGIFImage::RequiredVersion() const {
  int version = 0;
  // Stops at the first frame that needs 2; an image with no frames returns 0.
  for (int i = 0; i < frames_->ItemCount() && version < 2; ++i)
    version = std::max(version, frames_->ItemAt(i)->RequiredVersion());
  return version;
}

// Takes the widest index of the global table and of every local table, so one size covers all
// frames.
int TGIFImage::MaxIndexBits() const {
  int bits = screenHeader_->GlobalColors().IndexBits();
  for (int i = 0; i < frames_->ItemCount(); ++i) bits = std::max(bits, frames_->ItemAt(i)->LocalColors().IndexBits());
  return bits;
}

// An empty table counts as -1, which the largest index bits minus one already gives.
int TGIFImage::MaxResolution() const { return MaxIndexBits() - 1; }

void TGIFHeader::PackFlags() {
  const TGIFImage* image = parentImage_;
  // Without an image, the header's own table decides; for example, 8 index bits gives resolution
  // 7, written as 111 in bits 6-4.
  const int maxResolution = image ? image->MaxResolution() : globalColors_.IndexBits() - 1;
  uint8_t flags = static_cast<uint8_t>((maxResolution & 7) << kScreenResolutionShift);
  if (globalColors_.EntryCount() > 0) {
    flags |= kColorTablePresent;
    if (globalColors_.IsSorted()) flags |= kScreenSortFlag;
    flags |= static_cast<uint8_t>((globalColors_.IndexBits() - 1) & kColorTableSizeMask);
  } else {
    const int maxIndexBits = image ? image->MaxIndexBits() : 0;
    // With no global table, the size field still carries the image's widest index bits minus one,
    // masked to three bits.
    flags |= static_cast<uint8_t>((maxIndexBits - 1) & kColorTableSizeMask);
  }
  ScreenRecord.ScreenFlags = flags;
}

void TGIFSubImage::PackFlags() {
  uint8_t& flags = Placement.PlacementFlags;
  if (localColors_.EntryCount() > 0) {
    // A frame with its own table is written without the interlace bit, so its pixels then go out
    // in plain row order.
    flags = kColorTablePresent | static_cast<uint8_t>((localColors_.IndexBits() - 1) & kColorTableSizeMask);
    if (localColors_.IsSorted()) flags |= kPlacementSortFlag;
  } else {
    // With no local table, only the interlace and reserved bits are kept, which clears the table,
    // sort and size bits.
    flags &= kInterlacedFlag | kPlacementReservedBits;
  }
}

}  // namespace velto

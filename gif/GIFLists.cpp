/*
 * Reads and writes the two block lists of a GIF stream. The image list reads frames until the
 * trailer and reports progress after each one. Each frame first reads its extension list, which
 * stops at the image separator or trailer and leaves that byte for the frame. Both loops read a
 * byte to look ahead, then StepBack so the block's own loader reads its introducer again.
 */
#include "gif/GIFLists.h"

#include "gif/GIFExtension.h"
#include "gif/GIFExtensionRegistry.h"
#include "gif/GIFImage.h"
#include "gif/GIFRecords.h"
#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"
#include "platform/graphics/Types.h"

namespace velto {

namespace {

// The next byte that is not 0x00, or false at the end of the stream.
bool ReadBlockStart(TStream& stream, uint8_t& byte) {
  // Zero bytes between blocks are skipped; for example, 00 00 2C yields 0x2C with the stream just
  // past it.
  while (ReadByte(stream, byte))
    if (byte != 0) return true;
  return false;
}

// Gives the position as a percentage of the stream size, and 0 for a stream of no size; position
// 150 of 1000 gives (15000 + 500) / 1000 = 15.
int32_t LoadPercent(TStream& stream) {
  const int64_t size = stream.Size();
  if (size <= 0) return 0;
  // Rounded half up as MulDiv does, in 64 bits so that large files do not overflow.
  return static_cast<int32_t>((stream.Position() * 100 + size / 2) / size);
}

}  // namespace

TGIFSubImage* TGIFImageList::ItemAt(int index) const { return static_cast<TGIFSubImage*>(TGIFList::ItemAt(index)); }

int TGIFImageList::Append(std::unique_ptr<TGIFSubImage> frame) { return AppendItem(std::move(frame)); }

void TGIFImageList::SaveToStream(TStream& stream) {
  TGIFImage* image = ParentImage();
  const int count = ItemCount();
  for (int i = 0; i < count; ++i) {
    ItemAt(i)->SaveToStream(stream);
    // Reports the percentage of frames written; with 3 frames that is 33, 66 and 100.
    if (image)
      image->Progress(image, TProgressStage::psRunning, static_cast<uint8_t>((i + 1) * 100 / count), false, TRect{},
                      gifmsg::kSaving);
  }
}

void TGIFImageList::LoadFromStream(TStream& stream, TGIFItem*) {
  TGIFImage* image = ParentImage();
  uint8_t byte;
  if (!ReadBlockStart(stream, byte)) return;
  // Each pass starts with the lead byte of the next block already read.
  while (byte != kTrailerByte) {
    StepBack(stream);
    // Only an extension or an image separator can start a frame; any other byte ends loading with
    // a warning, and the frames read so far stay.
    if (byte != kExtensionIntroducer && byte != kImageSeparator) {
      ReportWarning(kGIFWarningSeverity, gifmsg::kUnknownBlockType);
      return;
    }
    auto frame = std::make_unique<TGIFSubImage>(image);
    frame->LoadFromStream(stream);
    Append(std::move(frame));
    if (image)
      image->Progress(image, TProgressStage::psRunning, static_cast<uint8_t>(LoadPercent(stream)), false, TRect{},
                      gifmsg::kLoading);
    // When the stream ends without a trailer, loading ends quietly.
    if (!ReadBlockStart(stream, byte)) return;
  }
  // Rewinds over the trailer byte so the image's trailer loader reads it.
  StepBack(stream);
}

TGIFExtension* TGIFExtensionList::ItemAt(int index) const {
  return static_cast<TGIFExtension*>(TGIFList::ItemAt(index));
}

int TGIFExtensionList::Append(std::unique_ptr<TGIFExtension> extension) { return AppendItem(std::move(extension)); }

void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFItem* parent) {
  // The parent must be a frame, because a reference dynamic_cast throws std::bad_cast otherwise.
  auto& frame = dynamic_cast<TGIFSubImage&>(*parent);
  uint8_t byte;
  if (!ReadByte(stream, byte)) return;
  while (byte != kImageSeparator && byte != kTrailerByte) {
    if (byte != kExtensionIntroducer) {
      ReportWarning(kGIFWarningSeverity, gifmsg::kInvalidExtensionIntroducer);
      break;
    }
    const TGIFExtensionClass* extensionClass = FindExtensionClass(stream);
    // An unregistered label throws, while a bad introducer only warns.
    if (!extensionClass) RaiseGIFError(gifmsg::kUnknownExtensionType);
    StepBack(stream);
    std::unique_ptr<TGIFExtension> extension = extensionClass->Create(frame);
    extension->LoadFromStream(stream);
    Append(std::move(extension));
    // When the stream ends after an extension, the method returns with the list as read so far.
    if (!ReadByte(stream, byte)) return;
  }
  // Leaves the separator, trailer or stray byte to be read again by the frame.
  StepBack(stream);
}

}  // namespace velto

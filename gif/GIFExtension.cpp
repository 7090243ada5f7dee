/*
 * Base of every extension block. It belongs to one frame, reports that frame's image as its
 * parent, and writes and checks the two-byte introducer and label. It removes itself from the
 * frame's extension list when destroyed.
 */
#include "gif/GIFExtension.h"

#include "gif/GIFRecords.h"
#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"

namespace velto {

TGIFExtension::TGIFExtension(TGIFSubImage& frame) : TGIFItem(frame.ParentImage()), ownerFrame_(frame) {}

TGIFExtension::~TGIFExtension() { LeaveList(ownerFrame_.ExtensionBlocks(), this); }

TGIFImage* TGIFExtension::ParentImage() const { return ownerFrame_.ParentImage(); }

void TGIFExtension::SaveToStream(TStream& stream) {
  const uint8_t header[] = {kExtensionIntroducer, BlockLabel()};
  stream.WriteBuffer(header, sizeof header);
}

void TGIFExtension::LoadFromStream(TStream& stream) {
  uint8_t header[2];
  ReadExact(stream, header, sizeof header);
  if (header[0] != kExtensionIntroducer) RaiseGIFError(gifmsg::kInvalidExtensionIntroducer);
  if (header[1] != BlockLabel()) RaiseGIFError(gifmsg::kExtensionMismatch);
}

}  // namespace velto

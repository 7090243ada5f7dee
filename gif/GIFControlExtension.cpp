/*
 * Implements the graphic control extension's link to its frame and its record body. Construction
 * claims the frame's ControlBlock slot, and destruction hands back both the slot and the frame's
 * transparency. Loading and the transparency setter keep the frame's HasTransparency in step with
 * the record's transparent bit. Save and load run the base introducer and label first, then the
 * fixed-size control record.
 */
#include "gif/GIFControlExtension.h"

#include "gif/GIFSubImage.h"
#include "gif/coding/GIFErrors.h"

namespace velto {

const TGIFExtensionClass TGIFGraphicControlExtension::Class = {
    "TGIFGraphicControlExtension", &CreateExtension<TGIFGraphicControlExtension>, &ResolveToSelf};

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage& frame) : TGIFExtension(frame) {
  // Only the first control extension built for a frame takes the slot; a later one leaves it with
  // the first.
  if (!frame.ControlBlock()) frame.SetControlBlock(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  TGIFSubImage& frame = OwnerFrame();
  // The frame's transparency is cleared only when this block's bit is set, so a block without
  // transparency leaves the frame as it is.
  if (TransparentFlag()) frame.SetHasTransparency(false);
  if (frame.ControlBlock() == this) frame.SetControlBlock(nullptr);
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteRecord(stream, ControlRecord);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  // The buffer starts as the current record's encoding, so on a short read the bytes not read keep
  // their old values when decoded.
  auto bytes = EncodeRecord(ControlRecord);
  const int64_t read = stream.Read(bytes.data(), bytes.size());
  DecodeRecord(bytes.data(), ControlRecord);
  if (read < TGIFControlRecord::kSize)
    ReportWarning(kGIFWarningSeverity, gifmsg::kPrematureEnd);
  else if (TransparentFlag())
    OwnerFrame().SetHasTransparency(true);
}

void TGIFGraphicControlExtension::SetTransparentFlag(bool value) {
  if (value)
    ControlRecord.Flags |= kTransparentFlag;
  else
    ControlRecord.Flags &= ~kTransparentFlag;
  OwnerFrame().SetHasTransparency(value);
}

void TGIFGraphicControlExtension::SetUserInputFlag(bool value) {
  if (value)
    ControlRecord.Flags |= kUserInputFlag;
  else
    ControlRecord.Flags &= ~kUserInputFlag;
}

void TGIFGraphicControlExtension::SetDisposalMethod(int value) {
  // Example: value 2 shifts to 0x08, which lands inside the mask in bits 4-2, while the other flag
  // bits are kept; a value of 8 or more loses its high bits to the mask.
  ControlRecord.Flags = static_cast<uint8_t>((ControlRecord.Flags & ~kDisposalMask) | ((value << kDisposalShift) & kDisposalMask));
}

void TGIFGraphicControlExtension::SetTransparentEntry(int value) {
  const TGIFColorMap& colors = OwnerFrame().ActiveColors();
  // An empty active table accepts any value; with 16 entries, a value of 16 or more is reported
  // and stored as 0.
  if (colors.EntryCount() > 0 && value >= colors.EntryCount()) {
    ReportWarning(kGIFWarningSeverity, gifmsg::kInvalidColorIndex);
    value = 0;
  }
  ControlRecord.TransparentIndex = static_cast<uint8_t>(value);
}

}  // namespace velto

#pragma once
// The graphic control extension: transparency, disposal and delay of its frame.

#include "gif/GIFExtension.h"
#include "gif/GIFRecords.h"

namespace velto {

inline constexpr uint8_t kTransparentFlag = 0x01;
inline constexpr uint8_t kUserInputFlag = 0x02;
inline constexpr uint8_t kDisposalMask = 0x1C;  // bits 4-2
inline constexpr int kDisposalShift = 2;

class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;

  // Becomes the frame's ControlBlock when the frame has none yet.
  explicit TGIFGraphicControlExtension(TGIFSubImage& frame);
  // Takes its transparency and its ControlBlock role away from the frame.
  ~TGIFGraphicControlExtension() override;

  uint8_t BlockLabel() const override { return kGraphicControlLabel; }
  const TGIFExtensionClass& ClassType() const override { return Class; }
  void SaveToStream(TStream& stream) override;
  // A record cut short keeps the bytes that were there, with a warning.
  void LoadFromStream(TStream& stream) override;

  bool TransparentFlag() const { return ControlRecord.Flags & kTransparentFlag; }
  // Also sets or clears the frame's HasTransparency.
  void SetTransparentFlag(bool value);
  bool UserInputFlag() const { return ControlRecord.Flags & kUserInputFlag; }
  void SetUserInputFlag(bool value);
  int DisposalMethod() const { return (ControlRecord.Flags & kDisposalMask) >> kDisposalShift; }
  void SetDisposalMethod(int value);
  int FrameDelay() const { return ControlRecord.Delay; }
  void SetFrameDelay(int value) { ControlRecord.Delay = static_cast<uint16_t>(value); }
  int TransparentEntry() const { return ControlRecord.TransparentIndex; }
  // An index outside a non-empty active colour table is reported and stored as 0.
  void SetTransparentEntry(int value);

  TGIFControlRecord ControlRecord;
};

}  // namespace velto

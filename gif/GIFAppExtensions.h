#pragma once
// Application extensions: the generic block, the loop extension and unknown applications kept
// byte for byte.

#include <array>
#include <cstdint>
#include <vector>

#include "gif/GIFExtension.h"
#include "gif/GIFRecords.h"

namespace velto {

// 8 bytes of application identifier, then 3 bytes of authentication code.
inline constexpr int kAppIdentitySize = 11;
using TAppIdentity = std::array<uint8_t, kAppIdentitySize>;

TAppIdentity MakeAppIdentity(const char (&text)[kAppIdentitySize + 1]);

class TGIFApplicationExtension : public TGIFExtension {
 public:
  static const TGIFExtensionClass Class;

  explicit TGIFApplicationExtension(TGIFSubImage& frame) : TGIFExtension(frame) {}
  uint8_t BlockLabel() const override { return kApplicationLabel; }
  const TGIFExtensionClass& ClassType() const override { return Class; }
  void SaveToStream(TStream& stream) override;
  void LoadFromStream(TStream& stream) override;

  // The data sub-blocks behind the identifier, with their terminator. This class knows no
  // payload: it writes an empty one and refuses to read one, so that an identifier block it
  // cannot place fails the load instead of being misread.
  virtual void WritePayload(TStream& stream);
  virtual void ReadPayload(TStream& stream);

  TAppIdentity AppIdentity{};
};

// The loop count of an animation, under "NETSCAPE2.0" or "ANIMEXTS1.0".
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass Class;

  explicit TGIFAppExtNSLoop(TGIFSubImage& frame);
  const TGIFExtensionClass& ClassType() const override { return Class; }
  void WritePayload(TStream& stream) override;
  // Sub-blocks of other ids are skipped.
  void ReadPayload(TStream& stream) override;

  uint16_t RepeatCount = 0;  // 0: endless
  uint32_t BufferHint = 0;   // bytes; 0: not given
};

// One data sub-block.
struct TGIFBlock {
  uint8_t BlockSize = 0;  // 1 to 255
  std::vector<uint8_t> BlockData;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  static const TGIFExtensionClass Class;

  explicit TGIFUnknownAppExtension(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {}
  const TGIFExtensionClass& ClassType() const override { return Class; }
  void WritePayload(TStream& stream) override;
  void ReadPayload(TStream& stream) override;

  std::vector<TGIFBlock> RawBlocks;
};

}  // namespace velto

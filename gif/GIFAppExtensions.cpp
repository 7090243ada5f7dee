/*
 * Reads and writes GIF application extension blocks. ResolveApplicationClass reads the identifier
 * behind the label and picks the class that loads the block: a registered class,
 * TGIFUnknownAppExtension, or the generic class. The base LoadFromStream reads the identifier and
 * passes the rest to the virtual ReadPayload. SaveToStream writes an 11-byte identifier block and
 * then WritePayload, so subclasses supply only their sub-blocks.
 */
#include "gif/GIFAppExtensions.h"

#include <algorithm>
#include <cstring>

#include "gif/GIFExtensionRegistry.h"
#include "gif/coding/GIFErrors.h"

namespace velto {

namespace {

// Identifier blocks of 10 bytes are written by some old programs.
constexpr uint8_t kShortIdentitySize = 10;

// Loop sub-block ids (the low three bits of the first byte) and their minimum lengths.
constexpr uint8_t kLoopIdMask = 0x07;
constexpr uint8_t kRepeatCountId = 1;
constexpr uint8_t kRepeatCountLength = 2;
constexpr uint8_t kBufferHintId = 2;
constexpr uint8_t kBufferHintLength = 4;

// A 10-byte identifier never consults the registry and always yields the unknown class. An 11-byte
// one yields its registered class, or the unknown class if none is registered. Any other size, or
// an 11-byte identifier cut short, rewinds to just behind the label and keeps the generic class,
// whose ReadPayload then fails the load. If the size byte or a 10-byte identifier cannot be read,
// the result is nullptr.
const TGIFExtensionClass* ResolveApplicationClass(const TGIFExtensionClass& self, TStream& stream) {
  const int64_t behindLabel = stream.Position();
  uint8_t size;
  if (!ReadByte(stream, size)) return nullptr;
  TAppIdentity identity;
  if (size == kShortIdentitySize)
    return stream.Read(identity.data(), kShortIdentitySize) == kShortIdentitySize ? &TGIFUnknownAppExtension::Class
                                                                                   : nullptr;
  if (size == kAppIdentitySize && stream.Read(identity.data(), kAppIdentitySize) == kAppIdentitySize) {
    const TGIFExtensionClass* registered = AppExtensionRegistry().Find(identity);
    return registered ? registered : &TGIFUnknownAppExtension::Class;
  }
  stream.SetPosition(behindLabel);
  return &self;
}

// A zero or negative count leaves the stream where it is.
void Skip(TStream& stream, int64_t count) {
  if (count > 0) stream.Seek(count, TSeekOrigin::soCurrent);
}

}  // namespace

// Copies the 11 characters, for example "NETSCAPE2.0", and leaves the array's terminating null
// behind.
TAppIdentity MakeAppIdentity(const char (&text)[kAppIdentitySize + 1]) {
  TAppIdentity identity;
  std::memcpy(identity.data(), text, kAppIdentitySize);
  return identity;
}

const TGIFExtensionClass TGIFApplicationExtension::Class = {
    "TGIFApplicationExtension", &CreateExtension<TGIFApplicationExtension>, &ResolveApplicationClass};
const TGIFExtensionClass TGIFAppExtNSLoop::Class = {"TGIFAppExtNSLoop", &CreateExtension<TGIFAppExtNSLoop>,
                                                    &ResolveToSelf};
const TGIFExtensionClass TGIFUnknownAppExtension::Class = {
    "TGIFUnknownAppExtension", &CreateExtension<TGIFUnknownAppExtension>, &ResolveToSelf};

void TGIFApplicationExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  WriteByte(stream, kAppIdentitySize);
  stream.WriteBuffer(AppIdentity.data(), kAppIdentitySize);
  WritePayload(stream);
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  uint8_t size;
  ReadExact(stream, &size, 1);
  if (size == kShortIdentitySize) {
    // The identifier takes the length byte of the first payload sub-block as its last byte; the
    // payload reads that byte again.
    AppIdentity.fill(0);
    ReadExact(stream, AppIdentity.data(), kAppIdentitySize);
    StepBack(stream);
  } else if (size < kShortIdentitySize) {
    RaiseGIFError(gifmsg::kAppExtensionBlockSize);
  } else {
    // A size of 11 or more keeps the first 11 bytes as the identifier and skips the surplus, which
    // is nothing when the size is 11.
    ReadExact(stream, AppIdentity.data(), kAppIdentitySize);
    Skip(stream, size - kAppIdentitySize);
  }
  ReadPayload(stream);
}

void TGIFApplicationExtension::WritePayload(TStream& stream) { WriteByte(stream, 0); }

void TGIFApplicationExtension::ReadPayload(TStream&) { RaiseGIFError(gifmsg::kInvalidData); }

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage& frame) : TGIFApplicationExtension(frame) {
  AppIdentity = MakeAppIdentity("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::WritePayload(TStream& stream) {
  // A sub-block of length 3 holds the id and then the repeat count, low byte first, so a count of
  // 300 is written as 3, 1, 0x2C, 0x01.
  const uint8_t repeat[] = {3, kRepeatCountId, static_cast<uint8_t>(RepeatCount), static_cast<uint8_t>(RepeatCount >> 8)};
  stream.WriteBuffer(repeat, sizeof repeat);
  // The hint sub-block is written only when a hint is set; the zero terminator ends the payload
  // either way.
  if (BufferHint != 0) {
    const uint8_t hint[] = {5,
                            kBufferHintId,
                            static_cast<uint8_t>(BufferHint),
                            static_cast<uint8_t>(BufferHint >> 8),
                            static_cast<uint8_t>(BufferHint >> 16),
                            static_cast<uint8_t>(BufferHint >> 24)};
    stream.WriteBuffer(hint, sizeof hint);
  }
  WriteByte(stream, 0);
}

void TGIFAppExtNSLoop::ReadPayload(TStream& stream) {
  for (;;) {
    uint8_t length;
    ReadExact(stream, &length, 1);
    if (length == 0) return;
    uint8_t id;
    ReadExact(stream, &id, 1);
    int remaining = length - 1;
    // Only the low three bits name the sub-block, so an id of 0x09 reads as a repeat count; other
    // ids read nothing here.
    if ((id & kLoopIdMask) == kRepeatCountId) {
      // A sub-block too short for its field raises instead of reading into the next sub-block.
      if (remaining < kRepeatCountLength) RaiseGIFError(gifmsg::kInvalidData);
      uint8_t bytes[kRepeatCountLength];
      ReadExact(stream, bytes, kRepeatCountLength);
      RepeatCount = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
      remaining -= kRepeatCountLength;
    } else if ((id & kLoopIdMask) == kBufferHintId) {
      if (remaining < kBufferHintLength) RaiseGIFError(gifmsg::kInvalidData);
      uint8_t bytes[kBufferHintLength];
      ReadExact(stream, bytes, kBufferHintLength);
      // The last byte is widened to uint32_t before the shift, so bit 31 is set on an unsigned
      // value.
      BufferHint = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
      remaining -= kBufferHintLength;
    }
    // Bytes left after the field are passed over; for example, a length of 5 holding a repeat
    // count leaves 2, and for other ids the whole remainder is passed over.
    Skip(stream, remaining);
  }
}

void TGIFUnknownAppExtension::WritePayload(TStream& stream) {
  for (const TGIFBlock& block : RawBlocks) {
    WriteByte(stream, block.BlockSize);
    stream.WriteBuffer(block.BlockData.data(), block.BlockSize);
  }
  WriteByte(stream, 0);
}

void TGIFUnknownAppExtension::ReadPayload(TStream& stream) {
  RawBlocks.clear();
  uint8_t length;
  // The loop ends at the zero terminator, or without an error when ReadByte fails before one is
  // found.
  while (ReadByte(stream, length) && length != 0) {
    TGIFBlock block{length, std::vector<uint8_t>(length)};
    ReadExact(stream, block.BlockData.data(), length);
    RawBlocks.push_back(std::move(block));
  }
}

}  // namespace velto

#pragma once
// The sub-block writer: bytes written to it leave in GIF data sub-blocks of 255 bytes, each
// behind its length byte; the last one holds what is left.

#include <cstdint>

#include "platform/core/Streams.h"

namespace velto {

// A stream adapter that only forwards to Target in ways its descendants define; reading,
// writing and seeking on the adapter itself raise Exception "无效的数据流操作".
class TGIFStream : public TStream {
 public:
  explicit TGIFStream(TStream& target) : Target(target) {}
  TGIFStream(const TGIFStream&) = delete;
  TGIFStream& operator=(const TGIFStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 protected:
  TStream& Target;
  // Byte 0 is reserved for the length of the sub-block being collected.
  uint8_t BlockBuffer[256];
  int BlockFill = 1;  // 1..255 between calls: next free position in BlockBuffer
};

class TGIFWriter final : public TGIFStream {
 public:
  using TGIFStream::TGIFStream;
  // Flushes what is left. Owners call FlushBlock themselves when Dirty on the normal path, so
  // that a write failure is reported; here, reached while an exception passes, it cannot be.
  ~TGIFWriter() override;

  int64_t Write(const void* buffer, int64_t count) override;
  void PutByte(uint8_t b) {
    Dirty = true;
    BlockBuffer[BlockFill++] = b;
    if (BlockFill == 256) FlushBlock();
  }
  // Writes the collected bytes as one sub-block (a 0 length byte alone when there are none).
  void FlushBlock();
  bool IsDirty() const { return Dirty; }

 private:
  bool Dirty = false;
};

}  // namespace velto

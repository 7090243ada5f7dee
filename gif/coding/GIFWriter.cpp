#include "gif/coding/GIFWriter.h"

#include <algorithm>
#include <cstring>

#include "gif/coding/GIFErrors.h"

namespace velto {

int64_t TGIFStream::Read(void*, int64_t) { throw Exception(gifmsg::kInvalidStreamOperation); }

int64_t TGIFStream::Write(const void*, int64_t) { throw Exception(gifmsg::kInvalidStreamOperation); }

int64_t TGIFStream::Seek(int64_t, TSeekOrigin) { throw Exception(gifmsg::kInvalidStreamOperation); }

TGIFWriter::~TGIFWriter() {
  if (!Dirty) return;
  try {
    FlushBlock();
  } catch (...) {
    // The exception already on its way is the one to report.
  }
}

int64_t TGIFWriter::Write(const void* buffer, int64_t count) {
  Dirty = true;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (int64_t left = count; left > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(left, 256 - BlockFill));
    std::memcpy(BlockBuffer + BlockFill, bytes, static_cast<size_t>(n));
    BlockFill += n;
    bytes += n;
    left -= n;
    if (BlockFill == 256) {
      FlushBlock();
      // The rest of this write goes on into the next sub-block, not yet flushed.
      Dirty = left > 0;
    }
  }
  return count;
}

void TGIFWriter::FlushBlock() {
  BlockBuffer[0] = static_cast<uint8_t>(BlockFill - 1);
  const int fill = BlockFill;
  BlockFill = 1;
  Dirty = false;
  Target.WriteBuffer(BlockBuffer, fill);
}

}  // namespace velto

#pragma once
// Every large block (pixels, file contents, code tables) is taken through here, so that a file
// declaring absurd dimensions ends in EOutOfMemory instead of a crash or a machine out of memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto {

// Larger than any picture the program is meant for (a 100-megapixel 24-bit image is 300 MB),
// small enough that a lying header cannot exhaust the machine.
inline constexpr uint64_t kMaxAllocationBytes = uint64_t(3) << 30;

[[noreturn]] inline void ThrowOutOfMemory(uint64_t bytes) {
  throw EOutOfMemory(Format(msg::kOutOfMemory, static_cast<long long>(bytes)));
}

// Checks a size computed from untrusted numbers; the product is formed without overflow.
inline uint64_t CheckedAllocationSize(uint64_t count, uint64_t elementSize) {
  if (elementSize != 0 && count > kMaxAllocationBytes / elementSize) ThrowOutOfMemory(count * elementSize);
  return count * elementSize;
}

// Blocks from this size on ask for transparent huge pages before their first touch.
inline constexpr uint64_t kHugePageAdviceBytes = uint64_t(4) << 20;

inline void AdviseHugePages(const void* data, uint64_t bytes) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A zero-filled vector of count elements, or EOutOfMemory.
template <class T>
std::vector<T> AllocateVector(uint64_t count) {
  const uint64_t bytes = CheckedAllocationSize(count, sizeof(T));
  try {
    std::vector<T> block;
    block.reserve(static_cast<size_t>(count));
    if (bytes >= kHugePageAdviceBytes) AdviseHugePages(block.data(), bytes);
    block.resize(static_cast<size_t>(count));
    return block;
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory(bytes);
  }
}

// bytes of memory left uninitialised, for a block that is filled at once (a file read into it),
// or EOutOfMemory.
inline std::unique_ptr<uint8_t[]> AllocateUninitialized(uint64_t bytes) {
  CheckedAllocationSize(bytes, 1);
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
  if (!block) ThrowOutOfMemory(bytes);
  if (bytes >= kHugePageAdviceBytes) AdviseHugePages(block.get(), bytes);
  return block;
}

}  // namespace velto

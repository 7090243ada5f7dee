#pragma once
// Every large block (pixels, file contents, code tables) is taken through here, so that a file
// declaring absurd dimensions ends in EOutOfMemory instead of a crash or a machine out of memory.

#include <cstddef>
#include <cstdint>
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

// A zero-filled vector of count elements, or EOutOfMemory.
template <class T>
std::vector<T> AllocateVector(uint64_t count) {
  CheckedAllocationSize(count, sizeof(T));
  try {
    return std::vector<T>(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory(count * sizeof(T));
  }
}

}  // namespace velto

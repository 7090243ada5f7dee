#pragma once
// Every large block (pixels, file contents, code tables) is taken through here, so that a file
// declaring absurd dimensions ends in EOutOfMemory instead of a crash or a machine out of memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto {

// Larger than any picture the program is meant for (a 100-megapixel 24-bit image is 300 MB),
// small enough that a lying header cannot exhaust the machine.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr uint64_t kMaxAllocationBytes = uint64_t(3) << 30;
#else
// Under the fuzzer a few megapixels reach every path; larger declared sizes would only measure
// the machine's memory and time.
inline constexpr uint64_t kMaxAllocationBytes = uint64_t(64) << 20;
#endif

[[noreturn]] inline void ThrowOutOfMemory(uint64_t bytes) {
  throw EOutOfMemory(Format(msg::kOutOfMemory, static_cast<long long>(bytes)));
}

// The most pixels a picture read from a file may have. Above every photograph taken today (a
// 200-megapixel phone picture is 16320 x 12240), and small enough that a file whose header lies
// costs under a gigabyte and about a second: a small file must never cost more.
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 28;  // 16384 x 16384

// The longest side a picture read from a file may have: the most a JPEG or GIF can declare. The
// resampler's tables and strips grow with a side, not with the pixels, so a run-length BMP of
// one row of 2^28 pixels, a few hundred kilobytes, would cost gigabytes below kMaxPicturePixels.
inline constexpr uint64_t kMaxPictureSide = 65535;

// Refuses a picture above kMaxPicturePixels or with a side above kMaxPictureSide before any of
// its memory is taken, with the out-of-memory message naming the bytes its pixels would need.
inline void CheckPicturePixels(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
  const uint64_t pixels = width * height;  // both at most 2^31
  if (pixels > kMaxPicturePixels || width > kMaxPictureSide || height > kMaxPictureSide)
    ThrowOutOfMemory(pixels * bytesPerPixel);
}

// Refuses a picture of width x height beyond the pixel ceiling, or, above 16 megapixels, with
// more than 4096 pixels for each byte of its file, before its memory is taken; bytesPerPixel
// sizes the memory the message names. For formats that code a flat area in next to nothing (a
// lossless WebP, a TIFF strip compressed with LZW or Deflate), so that unlike a GIF's LZW data
// they have no least cost per pixel: the bound is the GIF's. A real picture above 16 megapixels
// (4096 x 4096) is at least one byte for every 4096 pixels (a lossy photograph takes one for
// every 4 to 20, a lossless screenshot one for every few hundred), and a header that declares
// more would cost a whole picture's memory and its decoding time for a few bytes.
inline void CheckPictureCost(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t fileBytes) {
  constexpr uint64_t kPixelsTakenAsDeclared = uint64_t(1) << 24;
  constexpr uint64_t kMaxPixelsPerFileByte = 4096;
  CheckPicturePixels(width, height, bytesPerPixel);
  const uint64_t pixels = width * height;  // at most kMaxPicturePixels
  if (pixels > kPixelsTakenAsDeclared && pixels > kMaxPixelsPerFileByte * fileBytes)
    ThrowOutOfMemory(pixels * bytesPerPixel);
}

// Checks a size computed from untrusted numbers; the product is formed without overflow.
inline uint64_t CheckedAllocationSize(uint64_t count, uint64_t elementSize) {
  if (elementSize != 0 && count > kMaxAllocationBytes / elementSize) ThrowOutOfMemory(count * elementSize);
  return count * elementSize;
}

// Blocks from this size on ask for transparent huge pages before their first touch.
inline constexpr uint64_t kHugePageAdviceBytes = uint64_t(4) << 20;

// Calls madvise with advice on the whole pages inside data..data+bytes; a refusal (an older
// kernel) changes nothing but speed.
inline void AdviseWholePages(const void* data, uint64_t bytes, int advice) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

inline void AdviseHugePages(const void* data, uint64_t bytes) { AdviseWholePages(data, bytes, MADV_HUGEPAGE); }

// A block about to be written from end to end is given its pages in one call: a fault per page
// costs far more, in a virtual machine most of all.
inline constexpr uint64_t kPrefaultBytes = uint64_t(64) << 10;

inline void PrefaultForWriting(const void* data, uint64_t bytes) { AdviseWholePages(data, bytes, MADV_POPULATE_WRITE); }

// A vector of count elements, or EOutOfMemory: zero-filled with the standard allocator,
// default-initialised with LargeBlockAllocator.
template <class T, class Allocator = std::allocator<T>>
std::vector<T, Allocator> AllocateVector(uint64_t count) {
  const uint64_t bytes = CheckedAllocationSize(count, sizeof(T));
  try {
    std::vector<T, Allocator> block;
    block.reserve(static_cast<size_t>(count));
    if (bytes >= kHugePageAdviceBytes) AdviseHugePages(block.data(), bytes);
    if (bytes >= kPrefaultBytes) PrefaultForWriting(block.data(), bytes);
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

// Memory straight from the system in whole huge pages (2 MiB), aligned to them and asked for
// them: where the system grants them, a large block costs a handful of page faults instead of one
// per 4 KiB page, and in a virtual machine whose small pages are costly it is also read and
// written several times faster. The system hands the pages over zeroed.
inline constexpr uint64_t kHugePageBytes = uint64_t(2) << 20;

inline uint64_t WholeHugePages(uint64_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

// size: a whole number of huge pages. Null when the system has no room.
inline uint8_t* MapHugePages(uint64_t size) {
  // Mapped a huge page larger, then trimmed at both ends to the aligned middle.
  void* mapped = ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const uintptr_t tail = aligned + size, end = start + size + kHugePageBytes;
  if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<uint8_t*>(aligned);
}

// A working block of whole huge pages.
class HugePageBlock {
 public:
  // EOutOfMemory when the system has no room or bytes is beyond kMaxAllocationBytes.
  explicit HugePageBlock(uint64_t bytes) : size_(WholeHugePages(CheckedAllocationSize(bytes, 1))) {
    if (size_ == 0) return;
    data_ = MapHugePages(size_);
    if (!data_) ThrowOutOfMemory(bytes);
  }
  ~HugePageBlock() {
    if (data_) ::munmap(data_, size_);
  }
  HugePageBlock(const HugePageBlock&) = delete;
  HugePageBlock& operator=(const HugePageBlock&) = delete;

  uint8_t* Data() const { return data_; }

 private:
  uint64_t size_ = 0;  // a whole number of huge pages
  uint8_t* data_ = nullptr;
};

// An allocator for vectors that hold large blocks (a file's contents, a picture's pixels): from
// 512 KiB on, whole huge pages as HugePageBlock takes them; below, the heap. Elements are default-initialised, so a
// block that is filled at once (a file read into it) is not cleared first.
template <class T>
class LargeBlockAllocator {
 public:
  using value_type = T;
  static constexpr uint64_t kLargeBytes = uint64_t(512) << 10;

  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(size_t count) {
    const uint64_t bytes = CheckedAllocationSize(count, sizeof(T));
    if (bytes < kLargeBytes) return std::allocator<T>().allocate(count);
    uint8_t* block = MapHugePages(WholeHugePages(bytes));
    if (!block) throw std::bad_alloc();
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) {
    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (bytes < kLargeBytes) return std::allocator<T>().deallocate(block, count);
    ::munmap(block, WholeHugePages(bytes));
  }

  template <class U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }
};

// Bytes in a LargeBlockAllocator's blocks.
using ByteBlock = std::vector<uint8_t, LargeBlockAllocator<uint8_t>>;

}  // namespace velto

/*
 * Implements the streams in three layers. TStream's shared methods (size, exact transfers,
 * copying) are built only on the three virtual primitives Read, Write and Seek. TFileStream works
 * on a POSIX descriptor, and when opened read-only it keeps a 64 KiB read-ahead buffer whose
 * stream position is aheadOrigin_ + aheadAt_. TMemoryStream grows a vector as it is written, and
 * TBytesStream reads a span it does not own. ReadRemaining and ReadRemainingBlock pull the rest of
 * any stream into memory, sized in advance when the stream can report its size.
 */
#include "platform/core/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto {

// Finds the size by seeking to the end and returning to where the stream was. When Seek cannot
// tell, the result is -1, which ReadAll takes as an unknown size.
int64_t TStream::Size() {
  const int64_t here = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return size;
}

// By default a stream cannot be resized; TFileStream and TMemoryStream override this.
void TStream::SetSize(int64_t) { throw EStreamError(msg::kWriteError); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A stream may hand out fewer bytes than asked while more are coming.
  auto* at = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int64_t got = Read(at, count);
    // A Read returning 0 or less means the stream ended before count bytes, which is an error for
    // an exact read.
    if (got <= 0) throw EReadError(msg::kReadError);
    at += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  // Write implementations loop over partial transfers themselves, so one short call is final; a
  // count of 0 or less writes nothing.
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(msg::kWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // With a count of 0 the whole source is copied from its start. For example, a 3 MB source is
  // rewound and copied in three 1 MiB chunks.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

// ---- TFileStream

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  if (mode == TFileMode::fmCreate) {
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError(Format(msg::kFCreateError, fileName));
    return;
  }
  // Only fmOpenRead reads ahead; fmOpenReadWrite keeps the descriptor's position as the stream's,
  // so reads and writes can be mixed.
  readsAhead_ = mode == TFileMode::fmOpenRead;
  fd_ = ::open(fileName.c_str(), (readsAhead_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  struct stat st {};
  // Opening a directory read-only succeeds in POSIX, so fstat is needed to reject it; an fstat
  // failure counts as a failed open.
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) throw EFOpenError(Format(msg::kFOpenError, fileName));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops because read may return fewer bytes than asked, retries EINTR and caps each call at 1 GiB.
// It stops at end of file or on an error, so the caller sees a short count.
int64_t TFileStream::ReadFromFile(uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, buffer + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  if (!readsAhead_) return ReadFromFile(out, count);
  constexpr int64_t kBlock = 64 * 1024;
  // The part of the request that the buffer can serve: the unread buffered bytes, clamped to
  // 0..count.
  const int64_t buffered = std::clamp<int64_t>(aheadEnd_ - aheadAt_, 0, std::max<int64_t>(count, 0));
  if (buffered > 0) std::memcpy(out, ahead_.data() + aheadAt_, static_cast<size_t>(buffered));
  aheadAt_ += buffered;
  const int64_t left = count - buffered;
  if (left <= 0) return buffered;
  // Everything read ahead is handed out: the descriptor is where the stream is.
  aheadOrigin_ += aheadEnd_;
  aheadAt_ = aheadEnd_ = 0;
  // A large remainder skips the buffer and goes straight into the caller's memory, saving a copy;
  // the empty buffer then starts where the descriptor is.
  if (left >= kBlock) {
    const int64_t direct = ReadFromFile(out + buffered, left);
    aheadOrigin_ += direct;
    return buffered + direct;
  }
  // Refills a whole block and hands out the front. For example, 10 bytes asked with an empty
  // buffer read 64 KiB and leave aheadAt_ at 10, so the next small reads are only memcpy. A short
  // file gives a short count.
  if (ahead_.empty()) ahead_.resize(kBlock);
  aheadEnd_ = ReadFromFile(ahead_.data(), kBlock);
  aheadAt_ = std::min(left, aheadEnd_);
  if (aheadAt_ > 0) std::memcpy(out + buffered, ahead_.data(), static_cast<size_t>(aheadAt_));
  return buffered + aheadAt_;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::SeekFile(int64_t offset, int whence) {
  const off_t at = ::lseek(fd_, offset, whence);
  return at < 0 ? -1 : at;
}

// Without read-ahead every origin goes straight to lseek.
int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!readsAhead_) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    return SeekFile(offset, whence);
  }
  // An end-relative position needs the file itself, so the buffer is dropped.
  if (origin == TSeekOrigin::soEnd) {
    const int64_t at = SeekFile(offset, SEEK_END);
    if (at < 0) return -1;
    aheadOrigin_ = at;
    aheadAt_ = aheadEnd_ = 0;
    return at;
  }
  // The stream's position is aheadOrigin_ + aheadAt_, not the descriptor's, which is at
  // aheadOrigin_ + aheadEnd_.
  const int64_t target = origin == TSeekOrigin::soBeginning ? offset : aheadOrigin_ + aheadAt_ + offset;
  if (target < 0) return -1;
  // Within what was read ahead, or right behind it, only the buffer moves.
  if (target >= aheadOrigin_ && target <= aheadOrigin_ + aheadEnd_) {
    // For example, with origin 1000 and 65536 bytes buffered, a seek to 5000 sets aheadAt_ to
    // 4000. A seek to 66536 empties the buffer, and the descriptor is already there.
    aheadAt_ = target - aheadOrigin_;
    return target;
  }
  // Anywhere else the descriptor moves and the buffer starts empty at the new place.
  const int64_t at = SeekFile(target, SEEK_SET);
  if (at < 0) return -1;
  aheadOrigin_ = at;
  aheadAt_ = aheadEnd_ = 0;
  return at;
}

int64_t TFileStream::Size() {
  // Asking the file leaves what was read ahead in place.
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) return static_cast<int64_t>(st.st_size);
  return TStream::Size();
}

void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(fd_, size) != 0) throw EWriteError(msg::kWriteError);
}

// The descriptor is forgotten before close, so the destructor never closes it a second time, even
// when close reports a failure.
bool TFileStream::Close() {
  const int fd = fd_;
  fd_ = -1;
  return fd < 0 || ::close(fd) == 0;
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // A position past the end, which Seek allows, reads 0 bytes.
  const int64_t n = std::clamp<int64_t>(Size() - position_, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector, zero-filling any gap between the old end and the
  // position, after checking the allocation ceiling.
  if (position_ + count > Size()) {
    CheckedAllocationSize(static_cast<uint64_t>(position_ + count), 1);
    try {
      data_.resize(static_cast<size_t>(position_ + count));
    } catch (const std::bad_alloc&) {
      ThrowOutOfMemory(static_cast<uint64_t>(position_ + count));
    }
  }
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
  // Negative targets clamp to 0; positions past the end are kept.
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  // A negative size empties the stream, and the position is pulled back inside the new size.
  position_ = std::min(position_, Size());
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  // The whole source from its start replaces the contents, and reading starts again at 0.
  data_ = ReadRemaining(source);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

// Writes all of the contents, whatever the position.
void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(data_.data(), Size()); }

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmCreate);
  SaveToStream(file);
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

std::vector<uint8_t> TMemoryStream::TakeBytes() {
  position_ = 0;
  // Hands the bytes over without copying, leaving the stream empty.
  return std::move(data_);
}

// ---- TBytesStream

int64_t TBytesStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::clamp<int64_t>(size_ - position_, 0, std::max<int64_t>(count, 0));
  if (n > 0) std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// The view is read-only: nothing is ever written, so WriteBuffer raises EWriteError.
int64_t TBytesStream::Write(const void*, int64_t) { return 0; }

int64_t TBytesStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size_;
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

// ----

namespace {

template <class Bytes>
Bytes ReadAll(TStream& stream) {
  // Reads from the current position to the end. When the size is known, one block of exactly that
  // size is taken (position 100 of a 1000-byte stream gives 900 bytes). A single Read fills it,
  // since file and memory reads loop until the end, and the block shrinks if fewer bytes arrive.
  const int64_t here = stream.Position();
  const int64_t size = stream.Size();
  Bytes bytes;
  if (size >= here && here >= 0) {
    bytes = AllocateVector<uint8_t, typename Bytes::allocator_type>(static_cast<size_t>(size - here));
    bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), size - here)));
    return bytes;
  }
  // A stream that cannot tell its size is read in chunks.
  uint8_t chunk[65536];
  // Chunks are appended until Read returns 0.
  for (int64_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  return bytes;
}

}  // namespace

std::vector<uint8_t> ReadRemaining(TStream& stream) { return ReadAll<std::vector<uint8_t>>(stream); }

// ByteBlock takes large contents in huge pages and does not zero them before they are filled.
ByteBlock ReadRemainingBlock(TStream& stream) { return ReadAll<ByteBlock>(stream); }

}  // namespace velto

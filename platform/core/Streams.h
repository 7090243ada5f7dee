#pragma once
// Byte streams: the abstract TStream, files and memory.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Memory.h"

namespace velto {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Transfer up to count bytes; return how many moved (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);

  // Exact transfers: a short read raises EReadError, a short write EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (all of it from its start when count is 0); returns the count.
  int64_t CopyFrom(TStream& source, int64_t count);
};

enum class TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite };

class TFileStream : public TStream {
 public:
  // fmOpenRead fails with EFOpenError "无法打开文件 %s", fmCreate with EFCreateError
  // "无法创建文件 %s". A directory is not a file and fails to open the same way.
  TFileStream(const std::string& fileName, TFileMode mode);
  // Adopts an open descriptor, which the stream closes.
  TFileStream(int fd, const std::string& fileName) : fileName_(fileName), fd_(fd) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  // Closes the descriptor now; false when the system reports a failure of earlier writes.
  bool Close();

  const std::string& FileName() const { return fileName_; }
  // The descriptor, whose position is not the stream's while it reads ahead.
  int Handle() const { return fd_; }

 private:
  int64_t ReadFromFile(uint8_t* buffer, int64_t count);
  int64_t SeekFile(int64_t offset, int whence);

  std::string fileName_;
  int fd_ = -1;
  // A stream opened for reading reads ahead in blocks, as decoders ask for a few bytes at a
  // time: ahead_[aheadAt_, aheadEnd_) are the next bytes of the stream, and ahead_[0] lies at
  // aheadOrigin_ in the file.
  bool readsAhead_ = false;
  std::vector<uint8_t> ahead_;
  int64_t aheadOrigin_ = 0;
  int64_t aheadAt_ = 0;
  int64_t aheadEnd_ = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;

  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& target);
  void SaveToFile(const std::string& fileName);
  void Clear();

  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::vector<uint8_t> TakeBytes();

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// A read-only view of bytes owned elsewhere; the bytes must outlive the stream.
class TBytesStream : public TStream {
 public:
  TBytesStream(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t position_ = 0;
};

// Reads what is left of a stream into memory.
std::vector<uint8_t> ReadRemaining(TStream& stream);
// The same into large blocks (platform/core/Memory.h), for contents kept while they are decoded.
ByteBlock ReadRemainingBlock(TStream& stream);

}  // namespace velto

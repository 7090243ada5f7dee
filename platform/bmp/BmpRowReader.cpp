#include "platform/bmp/BmpRowReader.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/bmp/BmpRle.h"
#include "platform/core/Memory.h"

namespace velto::bmp {

namespace {

// Stored rows that need decoding are read this many bytes at a time (at least one row): few
// system calls, and a chunk still in the nearest caches when its rows are decoded.
constexpr uint64_t kReadChunkBytes = uint64_t(256) << 10;

// A run-length stream's window on the file.
constexpr size_t kRleWindowBytes = size_t(64) << 10;

// Fills bytes [at, at + count) of the file into buffer. The file changing under the reader (a
// read that fails or comes up short) makes the picture as invalid as a cut file.
void ReadExactly(int fd, uint8_t* buffer, uint64_t count, uint64_t at) {
  while (count > 0) {
    const ssize_t got = ::pread(fd, buffer, static_cast<size_t>(std::min<uint64_t>(count, uint64_t(1) << 30)),
                                static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ThrowInvalidBitmap();
    buffer += got;
    count -= static_cast<uint64_t>(got);
    at += static_cast<uint64_t>(got);
  }
}

// Reads the file's bytes from at on into the places vectors name, in order. A scattered read of
// stored rows stays far below the system's limit on one read's length, so only the file's end
// (the file cut since it was checked) makes one short.
void ReadScattered(int fd, const iovec* vectors, int count, uint64_t at) {
  size_t wanted = 0;
  for (int i = 0; i < count; ++i) wanted += vectors[i].iov_len;
  ssize_t got;
  do got = ::preadv(fd, vectors, count, static_cast<off_t>(at));
  while (got < 0 && errno == EINTR);
  if (got < 0 || static_cast<size_t>(got) != wanted) ThrowInvalidBitmap();
}

BmpLayout ReadLayout(TFileStream& file) {
  const int64_t size = file.Size();
  if (size < 0) ThrowInvalidBitmap();
  const uint64_t fileBytes = static_cast<uint64_t>(size);
  uint8_t head[kBmpHeadBytes];
  const size_t headBytes = static_cast<size_t>(std::min<uint64_t>(fileBytes, kBmpHeadBytes));
  ReadExactly(file.Handle(), head, headBytes, 0);
  return ReadBmpLayout(head, headBytes, fileBytes);
}

// The run-length data of a file, read through a window that moves along it.
class FileRleStream final : public RleStream {
 public:
  FileRleStream(int fd, uint64_t offset, uint64_t bytes)
      : RleStream(nullptr, 0),
        fd_(fd),
        next_(offset),
        dataEnd_(offset + bytes),
        window_(AllocateUninitialized(kRleWindowBytes + kMaxCommandBytes)) {
    at_ = end_ = window_.get();
  }

 private:
  bool Refill(size_t n) override {
    // The bytes not yet taken move to the window's start, and the file's next ones follow them.
    const size_t kept = static_cast<size_t>(end_ - at_);
    std::memmove(window_.get(), at_, kept);
    const uint64_t more = std::min<uint64_t>(dataEnd_ - next_, kRleWindowBytes + kMaxCommandBytes - kept);
    ReadExactly(fd_, window_.get() + kept, more, next_);
    next_ += more;
    at_ = window_.get();
    end_ = window_.get() + kept + more;
    return kept + more >= n;
  }

  int fd_;
  uint64_t next_;  // file offset of the first byte not yet in the window
  uint64_t dataEnd_;  // file offset where the data ends
  std::unique_ptr<uint8_t[]> window_;
};

}  // namespace

BmpRowReader::BmpRowReader(const std::string& fileName)
    : file_(fileName, TFileMode::fmOpenRead),
      layout_(ReadLayout(file_)),
      decoder_(layout_),
      pixelBytes_(Dib::PixelBytesFor(layout_.width, layout_.format)) {
  if (layout_.coding != PixelCoding::Rle) return;
  // The whole-file reader refuses a broken stream before it hands out any pixel, so the stream
  // is checked from end to end first; decoding again costs far less than keeping its rows.
  {
    const std::unique_ptr<RleStream> stream = OpenRleStream();
    RleDecoder check(*stream, layout_.format, layout_.width, layout_.height);
    for (int32_t y = 0; y < layout_.height; ++y)
      if (!check.NextRow(nullptr)) ThrowInvalidBitmap();
    if (!check.Finish()) ThrowInvalidBitmap();
  }
  rleStream_ = OpenRleStream();
  rle_ = std::make_unique<RleDecoder>(*rleStream_, layout_.format, layout_.width, layout_.height);
}

BmpRowReader::~BmpRowReader() = default;

std::unique_ptr<RleStream> BmpRowReader::OpenRleStream() const {
  return std::make_unique<FileRleStream>(file_.Handle(), layout_.pixelOffset, layout_.pixelDataBytes);
}

void BmpRowReader::ReadRows(uint8_t* rows, ptrdiff_t stride, int count) {
  count = std::min(count, layout_.height - taken_);
  if (count <= 0) return;
  if (rle_) {
    for (int i = 0; i < count; ++i)
      if (!rle_->NextRow(rows + i * stride)) ThrowInvalidBitmap();
  } else {
    ReadStoredRows(rows, stride, count);
  }
  taken_ += count;
}

void BmpRowReader::SkipRows(int count) {
  count = std::min(count, layout_.height - taken_);
  if (count <= 0) return;
  if (rle_) {
    for (int i = 0; i < count; ++i)
      if (!rle_->NextRow(nullptr)) ThrowInvalidBitmap();
  }
  taken_ += count;
}

void BmpRowReader::ReadStoredRows(uint8_t* rows, ptrdiff_t stride, int count) {
  const uint64_t rowBytes = layout_.storedRowBytes;
  if (layout_.coding == PixelCoding::Copy) return ReadCopiedRows(rows, stride, count);
  if (!stored_) {
    const uint64_t chunkRows = std::max<uint64_t>(1, kReadChunkBytes / rowBytes);
    storedCapacity_ = static_cast<int>(std::min<uint64_t>(chunkRows, static_cast<uint64_t>(layout_.height)));
    stored_ = AllocateUninitialized(CheckedAllocationSize(rowBytes, static_cast<uint64_t>(storedCapacity_)));
  }
  for (int done = 0; done < count;) {
    const int n = std::min(storedCapacity_, count - done);
    const uint64_t at = layout_.pixelOffset + static_cast<uint64_t>(taken_ + done) * rowBytes;
    ReadExactly(file_.Handle(), stored_.get(), static_cast<uint64_t>(n) * rowBytes, at);
    for (int i = 0; i < n; ++i)
      decoder_.Decode(stored_.get() + static_cast<uint64_t>(i) * rowBytes, rows + (done + i) * stride, pixelBytes_);
    done += n;
  }
}

void BmpRowReader::ReadCopiedRows(uint8_t* rows, ptrdiff_t stride, int count) {
  // A stored row is a Dib row already: one scattered read puts each row's pixels in its place
  // and drops its padding (at most 3 bytes) into a scratch area, with no copy in between.
  const uint64_t rowBytes = layout_.storedRowBytes;
  const size_t padding = static_cast<size_t>(rowBytes) - pixelBytes_;
  uint8_t dropped[3];
  iovec vectors[IOV_MAX];
  const int rowsPerRead = IOV_MAX / (padding > 0 ? 2 : 1);
  for (int done = 0; done < count;) {
    const int n = std::min(rowsPerRead, count - done);
    int v = 0;
    for (int i = 0; i < n; ++i) {
      vectors[v++] = {rows + (done + i) * stride, pixelBytes_};
      if (padding > 0) vectors[v++] = {dropped, padding};
    }
    ReadScattered(file_.Handle(), vectors, v, layout_.pixelOffset + static_cast<uint64_t>(taken_ + done) * rowBytes);
    done += n;
  }
}

}  // namespace velto::bmp

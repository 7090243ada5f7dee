#include "platform/tiff/TiffLibrary.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto::tiff {

namespace {

// The most the library may take in one block (a strip's or a tile's data, a tag's values): a
// whole uncompressed 16384 x 8192 picture of 4 bytes a pixel in one strip, far less than a lying
// byte count could ask for.
constexpr tmsize_t kMaxSingleAllocation = static_cast<tmsize_t>(kMaxAllocationBytes / 6);

Channel& ChannelOf(thandle_t handle) { return *static_cast<Channel*>(handle); }

int OnError(TIFF*, void* data, const char* module, const char* format, va_list args) {
  Channel& channel = *static_cast<Channel*>(data);
  if (channel.message[0]) return 1;  // the first error is the cause; the rest follow from it
  char text[sizeof channel.message];
  std::vsnprintf(text, sizeof text, format, args);
  const std::string full = module && *module ? std::string(module) + ": " + text : std::string(text);
  std::snprintf(channel.message, sizeof channel.message, "%s", full.c_str());
  return 1;
}

// Warnings are the library going on after something it could mend or pass over.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Calls made before a file exists report to the global handlers: none, so that no text reaches
// standard error. This library is the program's only user of libtiff.
void QuietGlobally() {
  static const bool quiet = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)quiet;
}

// The stream's exceptions are caught here and the library is told by a failed call.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  Channel& channel = ChannelOf(handle);
  try {
    tmsize_t done = 0;
    while (done < size) {
      const int64_t got = channel.stream->Read(static_cast<uint8_t*>(buffer) + done, size - done);
      if (got <= 0) break;
      done += got;
    }
    return done;
  } catch (...) {
    if (!channel.streamError) channel.streamError = std::current_exception();
    return -1;
  }
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  Channel& channel = ChannelOf(handle);
  try {
    channel.stream->WriteBuffer(buffer, size);
    return size;
  } catch (...) {
    if (!channel.streamError) channel.streamError = std::current_exception();
    return -1;
  }
}

tmsize_t NoWriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  Channel& channel = ChannelOf(handle);
  try {
    const TSeekOrigin origin = whence == SEEK_CUR ? TSeekOrigin::soCurrent
                               : whence == SEEK_END ? TSeekOrigin::soEnd
                                                    : TSeekOrigin::soBeginning;
    const int64_t from = whence == SEEK_SET ? channel.start : 0;
    const int64_t position = channel.stream->Seek(from + static_cast<int64_t>(offset), origin);
    return position < channel.start ? static_cast<toff_t>(-1) : static_cast<toff_t>(position - channel.start);
  } catch (...) {
    if (!channel.streamError) channel.streamError = std::current_exception();
    return static_cast<toff_t>(-1);
  }
}

toff_t SizeProc(thandle_t handle) {
  Channel& channel = ChannelOf(handle);
  try {
    const int64_t size = channel.stream->Size() - channel.start;
    return size > 0 ? static_cast<toff_t>(size) : 0;
  } catch (...) {
    if (!channel.streamError) channel.streamError = std::current_exception();
    return 0;
  }
}

int CloseProc(thandle_t) { return 0; }
// A file is read through a mapping of it, as the library does by default: its strips and tiles
// are then used where they lie instead of being copied, and the RGBA interface's check of an
// uncompressed tile's size holds (without a mapping, libtiff 4.5 rounds its buffer up to 1 KiB
// and refuses tiles of any other size).
int MapProc(thandle_t handle, void** base, toff_t* size) {
  const Channel& channel = ChannelOf(handle);
  struct stat file {};
  if (channel.mappable < 0 || ::fstat(channel.mappable, &file) != 0 || file.st_size <= 0) return 0;
  void* mapped = ::mmap(nullptr, static_cast<size_t>(file.st_size), PROT_READ, MAP_PRIVATE, channel.mappable, 0);
  if (mapped == MAP_FAILED) return 0;
  *base = mapped;
  *size = static_cast<toff_t>(file.st_size);
  return 1;
}

void UnmapProc(thandle_t, void* base, toff_t size) { ::munmap(base, static_cast<size_t>(size)); }

// Options of one open, freed with them.
class OpenOptions {
 public:
  explicit OpenOptions(Channel& channel) : options_(TIFFOpenOptionsAlloc()) {
    if (!options_) throw EOutOfResources(msg::kOutOfResources);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options_, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options_, OnError, &channel);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, OnWarning, &channel);
  }
  ~OpenOptions() { TIFFOpenOptionsFree(options_); }
  OpenOptions(const OpenOptions&) = delete;
  OpenOptions& operator=(const OpenOptions&) = delete;
  TIFFOpenOptions* get() const { return options_; }

 private:
  TIFFOpenOptions* options_;
};

}  // namespace

void Channel::Raise() const {
  if (streamError) std::rethrow_exception(streamError);
  throw EInvalidGraphic(Format(msg::kTiffError, std::string(message[0] ? message : "?")));
}

File::File(TStream& stream, Mode mode) {
  QuietGlobally();
  channel_.stream = &stream;
  channel_.start = stream.Position();
  const auto* file = dynamic_cast<const TFileStream*>(&stream);
  if (mode == Mode::Read && file && channel_.start == 0) channel_.mappable = file->Handle();
  const OpenOptions options(channel_);
  // Without "h", the first directory is read at once.
  tiff_ = TIFFClientOpenExt("", mode == Mode::Read ? "r" : "wm", &channel_, ReadProc,
                            mode == Mode::Read ? NoWriteProc : WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                            UnmapProc, options.get());
  if (!tiff_) Raise();
}

File::~File() {
  if (tiff_) TIFFClose(tiff_);
}

}  // namespace velto::tiff

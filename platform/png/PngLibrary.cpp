#include "platform/png/PngLibrary.h"

#include <cstdio>

#include "platform/core/Exceptions.h"
#include "platform/core/Memory.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto::png {

namespace {

// Chunks and their decompressed text or profile may take this much memory each: far above any
// camera's metadata, far below what a lying length could ask for.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(16) << 20;
// Ancillary chunks kept of one file (text chunks, unknown ones); the rest are passed over.
constexpr png_uint_32 kMaxCachedChunks = 256;

Channel& ChannelOf(png_voidp pointer) { return *static_cast<Channel*>(pointer); }

[[noreturn]] void OnError(png_structp png, png_const_charp text) {
  Channel& channel = ChannelOf(png_get_error_ptr(png));
  std::snprintf(channel.message, sizeof channel.message, "%s", text);
  png_longjmp(png, 1);
}

// Warnings are the library going on after something it could mend or leave out.
void OnWarning(png_structp, png_const_charp) {}

// The stream's exceptions are caught here and the library is told with png_error once they are
// over, so that the jump leaves no C++ frame with work to do.
bool ReadExactly(Channel& channel, png_bytep data, size_t length) noexcept {
  try {
    while (length > 0) {
      const int64_t got = channel.stream->Read(data, static_cast<int64_t>(length));
      if (got <= 0) {
        channel.truncated = true;
        return false;
      }
      data += got;
      length -= static_cast<size_t>(got);
    }
    return true;
  } catch (...) {
    channel.streamError = std::current_exception();
    return false;
  }
}

void ReadData(png_structp png, png_bytep data, size_t length) {
  if (!ReadExactly(ChannelOf(png_get_io_ptr(png)), data, length)) png_error(png, "read failed");
}

bool WriteAll(Channel& channel, png_bytep data, size_t length) noexcept {
  try {
    channel.stream->WriteBuffer(data, static_cast<int64_t>(length));
    return true;
  } catch (...) {
    channel.streamError = std::current_exception();
    return false;
  }
}

void WriteData(png_structp png, png_bytep data, size_t length) {
  if (!WriteAll(ChannelOf(png_get_io_ptr(png)), data, length)) png_error(png, "write failed");
}

void FlushData(png_structp) {}

}  // namespace

void Channel::Raise() const {
  if (streamError) std::rethrow_exception(streamError);
  if (truncated) throw EInvalidGraphic(msg::kPngTruncated);
  throw EInvalidGraphic(Format(msg::kPngError, std::string(message)));
}

ReadStruct::ReadStruct(TStream& in) {
  channel_.stream = &in;
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &channel_, OnError, OnWarning);
  if (png) info = png_create_info_struct(png);
  if (info) endInfo = png_create_info_struct(png);
  if (!endInfo) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw EOutOfResources(msg::kOutOfResources);
  }
  png_set_read_fn(png, &channel_, ReadData);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A checksum that does not match fails the file, in an ancillary chunk as in a critical one.
  png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
#else
  // The fuzzer cannot mend checksums: without this it would never get past the first chunk.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
}

ReadStruct::~ReadStruct() { png_destroy_read_struct(&png, &info, &endInfo); }

WriteStruct::WriteStruct(TStream& out) {
  channel_.stream = &out;
  png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &channel_, OnError, OnWarning);
  if (png) info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw EOutOfResources(msg::kOutOfResources);
  }
  png_set_write_fn(png, &channel_, WriteData, FlushData);
}

WriteStruct::~WriteStruct() { png_destroy_write_struct(&png, &info); }

}  // namespace velto::png

#pragma once
// libpng with the program's error handling and streams. libpng reports an error by a longjmp to
// the jump buffer in its struct. Every function that calls into the library sets that buffer
// itself and returns false after a jump; between its setjmp and the library calls there are only
// pointers and integers, so the jump skips no destructor and no C++ exception ever crosses a
// library frame. The caller raises the failure (Raise) once the library's frames are gone.

#include <png.h>

#include <cstdint>
#include <exception>

#include "platform/core/Streams.h"

namespace velto::png {

// What the library's callbacks share with the code that raises a failure.
struct Channel {
  TStream* stream = nullptr;
  char message[160] = {};          // the library's text of its last error
  bool truncated = false;          // the file ended before the library was done with it
  std::exception_ptr streamError;  // what the stream raised inside a callback

  // The library's failure as the program's exception.
  [[noreturn]] void Raise() const;
};

// A decoder reading from a stream, with the limits every PNG read is held to.
class ReadStruct {
 public:
  explicit ReadStruct(TStream& in);
  ~ReadStruct();
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;

  [[noreturn]] void Raise() const { channel_.Raise(); }

  png_structp png = nullptr;
  png_infop info = nullptr;     // the chunks before the pixel data
  png_infop endInfo = nullptr;  // the chunks after it

 private:
  Channel channel_;
};

// An encoder writing to a stream.
class WriteStruct {
 public:
  explicit WriteStruct(TStream& out);
  ~WriteStruct();
  WriteStruct(const WriteStruct&) = delete;
  WriteStruct& operator=(const WriteStruct&) = delete;

  [[noreturn]] void Raise() const { channel_.Raise(); }

  png_structp png = nullptr;
  png_infop info = nullptr;

 private:
  Channel channel_;
};

// The keyword under which XMP packets are stored in text chunks.
inline constexpr const char* kXmpKeyword = "XML:com.adobe.xmp";

// The PNG signature, the IHDR chunk's length and type, and its first fields: enough to know what
// a file declares before libpng takes any memory for it.
inline constexpr int kDeclarationBytes = 26;

}  // namespace velto::png

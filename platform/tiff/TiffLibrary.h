#pragma once
// libtiff with the program's error handling and streams. The library reports errors to a handler
// and returns failure; the handler keeps the text, and the caller raises it once the library's
// frames are gone, so no C++ exception ever crosses one. Nothing reaches standard error. Private
// to platform/tiff, the only folder that includes the library's headers.

#include <tiffio.h>

#include <cstdint>
#include <exception>

#include "platform/core/Streams.h"

namespace velto::tiff {

// What the library's callbacks share with the code that raises a failure.
struct Channel {
  TStream* stream = nullptr;
  int64_t start = 0;               // where the file begins in the stream: the library's offset 0
  int mappable = -1;               // the descriptor of a file read from its start; -1 for other streams
  char message[200] = {};          // the library's text of its first error
  std::exception_ptr streamError;  // what the stream raised inside a callback

  // The library's failure as the program's exception.
  [[noreturn]] void Raise() const;
};

// A TIFF opened on a stream: for reading from its current position, or for writing into it (a
// stream that can be read back and sought, as the library needs). Raises EInvalidGraphic when
// the library cannot open it, with the held memory limited as for every TIFF read.
class File {
 public:
  enum class Mode { Read, Write };
  File(TStream& stream, Mode mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  TIFF* get() const { return tiff_; }
  [[noreturn]] void Raise() const { channel_.Raise(); }
  // Raises when the library reported an error since the file was opened, even through a call
  // that did not return failure.
  void CheckNoError() const {
    if (channel_.message[0] || channel_.streamError) Raise();
  }
  // Where the file begins in its stream.
  int64_t Start() const { return channel_.start; }

 private:
  Channel channel_;
  TIFF* tiff_ = nullptr;
};

}  // namespace velto::tiff

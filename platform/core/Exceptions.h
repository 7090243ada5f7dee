#pragma once
// The program's failure model: every failure is one of these, carrying its message as UTF-8
// text exactly as the user sees it in the error box.

#include <stdexcept>
#include <string>

namespace velto {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

#define VELTO_EXCEPTION(Name, Base)                                  \
  class Name : public Base {                                         \
   public:                                                           \
    explicit Name(const std::string& message) : Base(message) {}     \
  }

// Silent exception: ends an operation without a message.
VELTO_EXCEPTION(EAbort, Exception);
VELTO_EXCEPTION(EConvertError, Exception);
VELTO_EXCEPTION(EOutOfMemory, Exception);
VELTO_EXCEPTION(EOutOfResources, Exception);
VELTO_EXCEPTION(EInvalidGraphic, Exception);
VELTO_EXCEPTION(EInvalidGraphicOperation, Exception);
VELTO_EXCEPTION(EInvalidOperation, Exception);
VELTO_EXCEPTION(EStreamError, Exception);
VELTO_EXCEPTION(EFOpenError, EStreamError);
VELTO_EXCEPTION(EFCreateError, EStreamError);
VELTO_EXCEPTION(EReadError, EStreamError);
VELTO_EXCEPTION(EWriteError, EStreamError);
VELTO_EXCEPTION(ERegistryException, Exception);

#undef VELTO_EXCEPTION

}  // namespace velto

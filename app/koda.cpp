#include "app/koda.h"

#include "platform/core/FileTime.h"

namespace velto {

// ---- Keep date and time

int32_t ReadFileDate(const std::string& name) { return FileAge(name); }

void WriteFileDate(const std::string& name, int32_t value) { FileSetDate(name, value); }

}  // namespace velto

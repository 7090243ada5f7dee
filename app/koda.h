#pragma once
// Unit koda: the work done on one file by the batch commands.

#include <cstdint>
#include <string>

namespace velto {

// ---- Keep date and time

// The file's last-write time as a packed local DOS date-time (platform/core/FileTime.h), or -1
// when it cannot be read: a missing or unreadable file, a folder, or a time outside 1980..2107.
int32_t ReadFileDate(const std::string& name);

// Sets the file's last-write time from a packed value; its access time stays. Every failure,
// a value of -1 or a missing file among them, changes nothing and is passed over in silence.
void WriteFileDate(const std::string& name, int32_t value);

}  // namespace velto

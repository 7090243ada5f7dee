#pragma once
// Writing a file so that it is either its complete old content or its complete new content:
// the data go to a hidden temporary file in the same folder, which is renamed over the target
// only once everything was written. A failure leaves the target untouched and no temporary
// file behind.

#include <functional>
#include <string>

#include "platform/core/Streams.h"

namespace velto {

// Temporary files start with this, after a "." that hides them from file lists.
inline constexpr const char* kTemporaryFileMarker = ".velto-tmp-";

enum class TSaveDurability {
  kSurvivesProcessCrash,  // the rename is atomic for every other process; the page cache may still hold the data
  kSurvivesSystemCrash,   // the data reach the disk before the rename (costs a disk flush)
};

// Calls write with a stream on the temporary file, then renames it to fileName. Failing to
// create, write (a full disk), flush or rename the temporary file raises EFCreateError
// "无法创建文件 %s" naming fileName; any other exception from write propagates. Either way the
// temporary file is removed.
void SaveFileAtomically(const std::string& fileName, const std::function<void(TStream&)>& write,
                        TSaveDurability durability = TSaveDurability::kSurvivesProcessCrash);

}  // namespace velto

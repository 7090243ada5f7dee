#include "app/OutputFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/StringUtils.h"

namespace velto {

std::string OutputFolders::FolderOf(const std::string& item) const {
  if (subfolder_.empty()) return {};
  return item.substr(0, item.size() - ExtractFileName(item).size()) + subfolder_;
}

OutputFolders::Use::Use(OutputFolders& folders, std::string folder) : folders_(folders), folder_(std::move(folder)) {
  if (folder_.empty()) return;
  std::lock_guard guard(folders_.lock_);
  Holders& holders = folders_.holders_[folder_];
  // An existing folder, or a failure to make one, is passed over: the save then reports it.
  if (holders.workers++ == 0 && ::mkdir(folder_.c_str(), 0777) == 0) holders.made = true;
}

OutputFolders::Use::~Use() {
  if (folder_.empty()) return;
  std::lock_guard guard(folders_.lock_);
  Holders& holders = folders_.holders_[folder_];
  // rmdir takes only an empty folder: one that received an output stays. A folder that was
  // there before the batch is never taken.
  if (--holders.workers == 0 && holders.made && ::rmdir(folder_.c_str()) == 0) holders.made = false;
}

}  // namespace velto

#include "cli/NamedFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "app/FileListing.h"
#include "app/formats/PictureFormats.h"
#include "app/batch.h"
#include "app/messages.h"
#include "platform/core/StringUtils.h"

namespace velto::cli {

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The subfolders a recursive walk enters, in list order. Nothing when the
// folder cannot be read, or may be listed but not entered.
std::optional<std::vector<std::string>> WalkedSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.front() == '.' || name == kMainResizeSubfolder || name == kCommandSubfolder) continue;
    struct stat info;
    // lstat: a link to a folder is not a folder here.
    if (::lstat(Joined(folder, name).c_str(), &info) != 0) {
      if (errno == EACCES) return std::nullopt;
    } else if (S_ISDIR(info.st_mode)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameLessIgnoringCase(a, b); });
  return names;
}

// Adds the folder's pictures, leaving out earlier runs' outputs beside their
// sources, and with recursive its subfolders'; a folder that cannot be read is
// a problem, and the walk goes on beside it.
void AddFolder(const std::string& folder, bool recursive, NamedFiles& named) {
  const auto files = ListFolderFiles(folder, PictureMask());
  const auto subfolders = recursive ? WalkedSubfolders(folder) : std::vector<std::string>();
  if (!files || !subfolders) {
    named.problems.push_back(Format(appmsg::kNotReadable, folder));
    return;
  }
  for (const std::string& file : LeavingOutPrefixOutputs(*files)) named.files.push_back(Joined(folder, file));
  for (const std::string& subfolder : *subfolders) AddFolder(Joined(folder, subfolder), true, named);
}

}  // namespace

NamedFiles ExpandNames(const std::vector<std::string>& names, bool recursive) {
  NamedFiles named;
  for (const std::string& name : names) {
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) {
      named.problems.push_back(
          Format(errno == ENOENT || errno == ENOTDIR ? appmsg::kNameNotFound : appmsg::kNotReadable, name));
    } else if (S_ISREG(info.st_mode)) {
      named.files.push_back(name);
    } else if (!S_ISDIR(info.st_mode)) {
      named.problems.push_back(Format(appmsg::kNeitherFileNorFolder, name));
    } else {
      const size_t before = named.files.size(), problemsBefore = named.problems.size();
      AddFolder(name, recursive, named);
      // A folder that gave nothing and reported nothing would end the run doing
      // nothing.
      if (named.files.size() == before && named.problems.size() == problemsBefore)
        named.problems.push_back(Format(appmsg::kNoPictures, name));
    }
  }
  return named;
}

}  // namespace velto::cli

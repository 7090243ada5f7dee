#pragma once
// The files a command line names. A file stands for itself. A folder stands for
// the pictures the window's file list shows in it (app/FileListing.h), except
// the outputs an earlier run wrote beside their sources in prefix mode
// (LeavingOutPrefixOutputs, app/batch.h); recursive adds those of its
// subfolders, depth first in list order, leaving out hidden folders, the
// output subfolders (so that a second run never takes the first run's
// outputs) and links to folders (so that the walk never leaves the tree or
// goes round a loop).

#include <string>
#include <vector>

namespace velto::cli {

struct NamedFiles {
  std::vector<std::string> files;     // in the order named, each folder's files under its name
  std::vector<std::string> problems;  // a message for each name, or folder met, that gave nothing
};

NamedFiles ExpandNames(const std::vector<std::string>& names, bool recursive);

}  // namespace velto::cli

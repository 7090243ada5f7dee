#pragma once
// The output subfolders of one batch (output mode 1). A file's subfolder is made just before its
// worker writes and taken away again when the worker left nothing in it, so that a batch that
// writes nothing, or only fails, leaves no empty folder behind. Jobs that work in one folder at
// the same time share it: it goes only when the last of them is done.

#include <map>
#include <mutex>
#include <string>

namespace velto {

class OutputFolders {
 public:
  // Outputs go into subfolder ("resized") of their source's folder; until this is called they
  // lie beside their sources and no folder is made.
  void MakeOnDemand(std::string subfolder) { subfolder_ = std::move(subfolder); }

  // Holds the output subfolder of one file while its worker runs.
  class Use {
   public:
    Use(OutputFolders& folders, std::string folder);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    OutputFolders& folders_;
    std::string folder_;  // empty when outputs lie beside their sources
  };
  Use For(const std::string& item) { return Use(*this, FolderOf(item)); }

 private:
  std::string FolderOf(const std::string& item) const;

  struct Holders {
    int workers = 0;
    bool made = false;  // this batch made the folder and has not taken it away
  };
  std::string subfolder_;
  std::mutex lock_;
  std::map<std::string, Holders> holders_;  // guarded by lock_
};

}  // namespace velto

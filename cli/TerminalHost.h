#pragma once
// The batch host of velto-resize: the files of the command line are the file list, all
// selected; progress and errors go to stderr; the overwrite question is asked on the terminal.

#include <cstdio>
#include <string>
#include <vector>

#include "app/batch.h"

namespace velto::cli {

class TerminalHost : public BatchHost {
 public:
  TerminalHost(std::vector<std::string> files, bool yes, bool keepGoing);

  std::vector<BatchItem> Items() override;
  void ProcessMessages() override {}
  bool ConfirmOverwrite() override;
  // The command-line tool keeps no recent folders and has no list to refresh.
  void AddFolderToRecent() override {}
  void Osvezi() override {}
  void SetProgressVisible(bool visible) override;
  void SetProgressMax(int maximum) override;
  void SetProgressPosition(int position) override;
  bool ContinueAfterFailure(const std::string& item, const std::exception& failure) override;

  bool AnyFailed() const { return failed_; }
  // A failure that was not reported against a file (it ended the command before any file).
  void ReportFailure(const std::exception& failure);

 private:
  void DrawProgress();
  void ClearProgress();

  std::vector<std::string> files_;
  bool yes_;
  bool keepGoing_;
  bool failed_ = false;
  bool reported_ = false;
  bool drawProgress_;
  bool progressShown_ = false;
  int maximum_ = 0;
  int position_ = 0;
};

}  // namespace velto::cli

#pragma once
// The batch host of velto-resize: the files of the command line, each once, are the file list,
// all selected; progress and errors go to stderr; the overwrite question is asked on the terminal
// (with none, and without --yes, the answer is Cancel and counts as a failure).
// On a terminal, the progress bar ends in one line that counts the files and gives the time.

#include <chrono>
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
  void FileDone(const std::string& item, FileOutcome outcome) override;
  bool ContinueAfterFailure(const std::string& item, const std::exception& failure) override;
  void Warning(const std::string& item, const std::string& message) override;

  bool AnyFailed() const { return failed_; }
  // A failure that was not reported against a file (it ended the command before any file).
  void ReportFailure(const std::exception& failure);
  // After a progress bar on the terminal: "N written, N failed, N passed over in T s" in its
  // place, with ", N kept as they were" before " in" when "never larger" kept any. Without a terminal, or when the command ended before its progress bar, nothing.
  void ReportSummary(std::chrono::steady_clock::duration elapsed);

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
  bool progressEverShown_ = false;
  int written_ = 0;
  int failures_ = 0;
  int passedOver_ = 0;
  int keptSources_ = 0;
  int maximum_ = 0;
  int position_ = 0;
};

}  // namespace velto::cli

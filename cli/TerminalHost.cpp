/*
 * Adapts a batch run to a terminal. The constructor fixes the file list, Items hands that list to
 * the batch, and the callbacks update counters and a one-line bar on stderr. Each message first
 * erases the bar and, where the batch goes on, redraws it, so the bar stays the last line. failed_
 * gathers every failure for AnyFailed, and ReportSummary turns the counters into the closing line.
 */
#include "cli/TerminalHost.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/messages.h"

namespace velto::cli {

// drawProgress_ is fixed here from stderr, so output sent to a file gets messages but never a bar
// or a summary.
TerminalHost::TerminalHost(std::vector<std::string> files, bool yes, bool keepGoing)
    : yes_(yes), keepGoing_(keepGoing), drawProgress_(::isatty(STDERR_FILENO) == 1) {
  // The list holds each file once, as the batch takes it, so that the progress line names the
  // file being worked on.
  std::vector<BatchItem> items;
  for (std::string& file : files) items.push_back({std::move(file), true});
  SelectEachFileOnce(items);
  for (BatchItem& item : items)
    if (item.selected) files_.push_back(std::move(item.name));
}

std::vector<BatchItem> TerminalHost::Items() {
  std::vector<BatchItem> items;
  for (const std::string& file : files_) items.push_back({file, true});
  return items;
}

bool TerminalHost::ConfirmOverwrite() {
  if (yes_) return true;
  // Without a terminal to ask on, the answer is Cancel, and a script must see that nothing
  // was done.
  if (::isatty(STDIN_FILENO) != 1) {
    failed_ = true;
    ClearProgress();
    std::cerr << "velto-resize: " << appmsg::kOverwriteNotConfirmed.Text() << '\n';
    return false;
  }
  ClearProgress();
  std::cerr << appmsg::kOverwriteQuestion.Text() << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  // Only "y", "Y" and "yes" agree; an empty line or any other text declines, and an end of input
  // declines without marking a failure.
  return answer == "y" || answer == "Y" || answer == "yes";
}

void TerminalHost::SetProgressVisible(bool visible) {
  progressShown_ = visible;
  progressEverShown_ = progressEverShown_ || visible;
  if (visible) DrawProgress();
  else ClearProgress();
}

void TerminalHost::SetProgressMax(int maximum) {
  maximum_ = maximum;
  DrawProgress();
}

void TerminalHost::SetProgressPosition(int position) {
  position_ = position;
  DrawProgress();
}

void TerminalHost::FileDone(const std::string&, FileOutcome outcome) {
  // Any outcome other than PassedOver and KeptSource counts as written.
  ++(outcome == FileOutcome::PassedOver ? passedOver_ : outcome == FileOutcome::KeptSource ? keptSources_ : written_);
}

void TerminalHost::Warning(const std::string& item, const std::string& message) {
  ClearProgress();
  std::cerr << "velto-resize: " << item << ": " << message << '\n';
  DrawProgress();
}

bool TerminalHost::ContinueAfterFailure(const std::string& item, const std::exception& failure) {
  ++failures_;
  failed_ = true;
  // Records that a file failure was printed, so a later ReportFailure does not print it again.
  reported_ = true;
  ClearProgress();
  std::cerr << item << ": " << failure.what() << '\n';
  DrawProgress();
  // The batch is told to go on only when the host was built with keepGoing.
  return keepGoing_;
}

void TerminalHost::ReportFailure(const std::exception& failure) {
  failed_ = true;
  // After a printed file failure only failed_ changes; failures_ is left alone, so the summary
  // counts files only.
  if (reported_) return;
  ClearProgress();
  std::cerr << "velto-resize: " << failure.what() << '\n';
}

void TerminalHost::ReportSummary(std::chrono::steady_clock::duration elapsed) {
  if (!drawProgress_ || !progressEverShown_) return;
  ClearProgress();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", std::chrono::duration<double>(elapsed).count());
  std::cerr << written_ << " written, " << failures_ << " failed, " << passedOver_ << " passed over";
  if (keptSources_ > 0) std::cerr << ", " << keptSources_ << " kept as they were";
  std::cerr << " in " << seconds << " s\n";
}

void TerminalHost::DrawProgress() {
  if (!drawProgress_ || !progressShown_) return;
  constexpr int kBarWidth = 30;
  // Integer division: 7 of 20 gives 30 * 7 / 20 = 10 '#' and 20 spaces, and a maximum of 0 leaves
  // the bar empty.
  const int filled = maximum_ > 0 ? kBarWidth * position_ / maximum_ : 0;
  // The file being worked on is the next one after those done (in order, with one job).
  const std::string current = position_ < static_cast<int>(files_.size()) ? files_[static_cast<size_t>(position_)] : "";
  // "\r\033[K" returns to the start of the line and erases it, so each draw replaces the previous
  // one.
  std::cerr << "\r\033[K[" << std::string(static_cast<size_t>(filled), '#')
            << std::string(static_cast<size_t>(kBarWidth - filled), ' ') << "] " << position_ << '/' << maximum_ << ' '
            << current << std::flush;
}

void TerminalHost::ClearProgress() {
  if (drawProgress_) std::cerr << "\r\033[K" << std::flush;
}

}  // namespace velto::cli

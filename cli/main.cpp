// velto-resize: the batch commands of the desktop program, without a window.

#include <chrono>
#include <exception>
#include <iostream>

#include "Version.h"
#include "app/batch.h"
#include "app/jeziki.h"
#include "app/reg.h"
#include "app/workers/koda.h"
#include "cli/NamedFiles.h"
#include "cli/Options.h"
#include "cli/TerminalHost.h"
#include "platform/jpeg/JPEGImage.h"

int main(int argc, char* argv[]) {
  using namespace velto;
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::Options options;
  try {
    // The same stored size and language as the window's; the tool writes nothing to the settings.
    std::string storedSize = "640";
    std::string storedLanguage;
    try {
      storedSize = PeekRegString(SettingsKey, "pixels", "640");
      storedLanguage = PeekRegString(SettingsKey, "jezik", "");
    } catch (const std::exception&) {
    }
    LoadLanguage(StartLanguage(storedLanguage));
    options = cli::ParseOptions(args, storedSize);
  } catch (const cli::UsageError& error) {
    std::cerr << "velto-resize: " << error.message << "\n\n" << cli::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << cli::kUsage;
    return 0;
  }
  if (options.version) {
    std::cout << "velto-resize " << kVersion << '\n';
    return 0;
  }

  RegisterJPEGImage();
  SetHonourPhotoMetadata(!options.exact);
  const cli::NamedFiles named = cli::ExpandNames(options.files, options.recursive);
  for (const std::string& problem : named.problems) std::cerr << "velto-resize: " << problem << '\n';
  // Nothing to work on: the command would only make empty output folders.
  if (named.files.empty()) return 1;
  cli::TerminalHost host(named.files, options.yes, options.keepGoing);
  BatchState state;
  const auto start = std::chrono::steady_clock::now();
  try {
    RunBatch(options.command, host, options.controls, state, options.jobs);
  } catch (const std::exception& failure) {
    host.ReportFailure(failure);
  }
  host.ReportSummary(std::chrono::steady_clock::now() - start);
  return host.AnyFailed() || !named.problems.empty() ? 1 : 0;
}

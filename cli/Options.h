#pragma once
// The command line of velto-resize.

#include <optional>
#include <string>
#include <vector>

#include "app/batch.h"

namespace velto::cli {

struct Options {
  BatchCommand command = BatchCommand::MainResize;
  BatchControls controls;  // filled from the options, the rest at the window's initial values
  std::vector<std::string> files;
  bool yes = false;
  bool keepGoing = false;
  int jobs = 1;
  bool exact = false;  // no EXIF orientation, no metadata carried into JPEG outputs
  bool recursive = false;  // a folder named also stands for its subfolders' pictures
  bool help = false;
  bool version = false;
};

// Parses argv; storedSize is the "pixels" setting, used when --size is absent. A usage error
// raises UsageError with a one-line message.
struct UsageError {
  std::string message;
};
Options ParseOptions(const std::vector<std::string>& args, const std::string& storedSize);

extern const char* const kUsage;

}  // namespace velto::cli

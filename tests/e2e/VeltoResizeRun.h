#pragma once
// velto-resize run by the end-to-end tests of its command line.

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/Tools.h"

namespace velto::testing {

// Runs velto-resize in folder with stdin from /dev/null (no terminal to ask on); the output
// holds stdout and stderr together.
inline ToolResult VeltoResize(const std::filesystem::path& folder, const std::string& arguments) {
  const ToolResult run = RunTool("cd " + ShellQuoted(folder.string()) + " && " + ShellQuoted(VELTO_RESIZE_PROGRAM) +
                                 " " + arguments + " </dev/null 2>&1");
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

}  // namespace velto::testing

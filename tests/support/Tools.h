#pragma once
// Running the reference tools the tests compare with (ImageMagick, djpeg, giflib's tools, our
// own programs) through the shell.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace velto::testing {

// text as one shell word, whatever quotes, blanks or newlines it holds.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ToolResult {
  int status = -1;     // as pclose gives it
  std::string output;  // what the command wrote to its standard output
};

inline ToolResult RunTool(const std::string& command) {
  ToolResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  result.status = ::pclose(pipe);
  return result;
}

// command run in folder with no input, its standard error with its output; the status is the
// exit status, or -1 when it did not exit.
inline ToolResult RunInFolder(const std::filesystem::path& folder, const std::string& command) {
  const ToolResult run = RunTool("cd " + ShellQuoted(folder.string()) + " && " + command + " </dev/null 2>&1");
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

}  // namespace velto::testing

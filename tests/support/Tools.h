#pragma once
// Running the reference tools the tests compare with (ImageMagick, djpeg, giflib's tools, our
// own programs) through the shell.

#include <cstdio>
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

}  // namespace velto::testing

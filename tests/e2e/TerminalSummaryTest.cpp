// velto-resize on a terminal: after its progress bar one line counts the files written, failed
// and passed over and gives the time taken. Without a terminal it prints none of it.

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <regex>

#include "support/Tools.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

// Runs velto-resize in folder with stdin, stdout and stderr on a terminal of its own, typing
// input on it; the output is what the terminal showed.
testing::ToolResult OnATerminal(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                                const std::string& input = "") {
  std::vector<std::string> words{VELTO_RESIZE_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string where = folder.string();

  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(where.c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  testing::ToolResult result;
  if (pid < 0) return result;
  // Typed ahead: the terminal keeps the line until the program reads it.
  if (::write(terminal, input.data(), input.size()) != static_cast<ssize_t>(input.size())) ::kill(pid, SIGKILL);
  char buffer[4096];
  // The terminal reads end with EIO once the program and its terminal are gone.
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class TerminalSummary : public ::testing::Test {
 protected:
  TerminalSummary() {
    for (const char* name : {"a.jpg", "d.jpeg", "f.JPE"}) testing::WriteJpeg(name, 60, 40);
    testing::WriteGif("b.GIF", 60, 40);
    testing::WriteBmp("c.bmp", 60, 40);
    std::ofstream("e.tga") << "not looked at";
    std::ofstream("broken.jpg") << "broken";
    inputs_ = folder.Entries();
  }
  // Removes every output, leaving the inputs.
  void RemoveOutputs() {
    for (const std::string& name : folder.Entries())
      if (std::find(inputs_.begin(), inputs_.end(), name) == inputs_.end()) std::filesystem::remove(name);
  }

  testing::BatchFolder folder;

 private:
  std::vector<std::string> inputs_;
};

// The summary: the last line the terminal shows, right after the progress bar was cleared.
const std::regex kSummary(R"(\r\x1b\[K(\d+) written, (\d+) failed, (\d+) passed over in \d+\.\d\d s\r\n$)");

TEST_F(TerminalSummary, CountsEachFileOnce) {
  const struct {
    std::vector<std::string> arguments;
    int written, failed, passedOver;
    std::vector<const char*> outputs;  // what was written
    std::vector<const char*> absent;   // what the command passed over or did not reach
  } cases[] = {
      // The resize command takes the formats of the table by extension, and passes others over.
      {{"-m", "prefix", "-s", "20", "a.jpg", "b.GIF", "c.bmp", "d.jpeg", "e.tga"},
       3, 0, 2, {"mini-a.jpg", "mini-b.GIF", "mini-c.bmp"}, {"mini-d.jpeg", "mini-e.tga"}},
      // Rotate takes .jpe and .jpeg as well.
      {{"rotate", "-m", "prefix", "a.jpg", "d.jpeg", "f.JPE", "e.tga"},
       3, 0, 1, {"right-a.jpg", "right-d.jpeg", "right-f.JPE"}, {"right-e.tga"}},
      // Every other command reads each file as its format: a TIFF taken for a GIF fails.
      {{"gif2jpg", "-k", "b.GIF", "e.tga"}, 1, 1, 0, {"b.GIF.jpg"}, {"e.tga.jpg"}},
      {{"-k", "-m", "prefix", "-s", "20", "a.jpg", "broken.jpg", "e.tga", "c.bmp"},
       2, 1, 1, {"mini-a.jpg", "mini-c.bmp"}, {"mini-broken.jpg"}},
      {{"-k", "-j", "2", "-m", "prefix", "-s", "20", "a.jpg", "broken.jpg", "e.tga", "c.bmp"},
       2, 1, 1, {"mini-a.jpg", "mini-c.bmp"}, {"mini-broken.jpg"}},
      // A failure ends the batch: the files after it are none of the three.
      {{"-m", "prefix", "-s", "20", "a.jpg", "broken.jpg", "e.tga", "c.bmp"},
       1, 1, 0, {"mini-a.jpg"}, {"mini-c.bmp"}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& word : c.arguments) line += word + " ";
    SCOPED_TRACE(line);
    RemoveOutputs();

    const testing::ToolResult run = OnATerminal(folder.Path(), c.arguments);
    EXPECT_EQ(run.status, c.failed ? 1 : 0) << run.output;
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(run.output, counts, kSummary)) << run.output;
    EXPECT_EQ(std::stoi(counts[1]), c.written);
    EXPECT_EQ(std::stoi(counts[2]), c.failed);
    EXPECT_EQ(std::stoi(counts[3]), c.passedOver);
    EXPECT_NE(run.output.find("] 1/"), std::string::npos) << "no progress bar before it";
    for (const char* name : c.outputs) EXPECT_TRUE(folder.Exists(name)) << name;
    for (const char* name : c.absent) EXPECT_FALSE(folder.Exists(name)) << name;
  }
}

// Sources kept by --never-larger are counted apart from the written files, and only when there are any.
TEST_F(TerminalSummary, CountsTheSourcesKeptAsTheyWere) {
  testing::WriteJpeg("low.jpg", 60, 40, 20);  // grows when written again at quality 95
  const testing::ToolResult run =
      OnATerminal(folder.Path(), {"-m", "prefix", "-s", "60", "-q", "95", "--never-larger", "low.jpg", "c.bmp"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex(R"(\r\x1b\[K1 written, 0 failed, 0 passed over, 1 kept as they )"
                                                       R"(were in \d+\.\d\d s\r\n$)")))
      << run.output;
}

// A command that ends before its progress bar has nothing to sum up; without a terminal the
// output stays as it was, with no bar and no summary.
TEST_F(TerminalSummary, OnlyAfterAProgressBarOnATerminal) {
  const testing::ToolResult cancelled = OnATerminal(folder.Path(), {"-m", "overwrite", "a.jpg"}, "n\n");
  EXPECT_EQ(cancelled.status, 0);
  EXPECT_NE(cancelled.output.find("[y/N]"), std::string::npos) << cancelled.output;
  EXPECT_EQ(cancelled.output.find("passed over"), std::string::npos) << cancelled.output;

  const testing::ToolResult piped = testing::RunTool(testing::ShellQuoted(VELTO_RESIZE_PROGRAM) +
                                                     " -k -m prefix -s 20 a.jpg broken.jpg e.tga </dev/null 2>&1");
  EXPECT_EQ(piped.output.find("passed over"), std::string::npos) << piped.output;
  EXPECT_EQ(piped.output.find('\r'), std::string::npos) << piped.output;
  EXPECT_NE(piped.output.find("broken.jpg: "), std::string::npos) << piped.output;
}

}  // namespace
}  // namespace velto

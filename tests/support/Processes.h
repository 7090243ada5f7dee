#pragma once
// Child processes for the fault tests: a program started in a folder with its output caught,
// a function run in a fork, and the means to kill either at a chosen moment.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velto::testing {

// How a child ended.
struct ChildEnd {
  int exitStatus = -1;  // when it exited, else -1
  int signal = 0;       // the signal that ended it, else 0
  std::string output;   // stdout and stderr together (programs only)
};

class ChildProcess {
 public:
  // Runs in the child between fork and exec: system calls only (no allocation, no locks).
  using Setup = std::function<void()>;

  // Starts program with arguments in folder, standard input from /dev/null.
  static ChildProcess Start(const std::string& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& folder, const Setup& setup = {}) {
    // argv is built before the fork: the child must not allocate.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = folder.string();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return ChildProcess(-1, -1);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int input = ::open("/dev/null", O_RDONLY);
      if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(pipeFds[1], 1) < 0 || ::dup2(pipeFds[1], 2) < 0 ||
          ::chdir(where.c_str()) != 0)
        ::_exit(127);
      if (setup) setup();
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
      ::close(pipeFds[0]);
      return ChildProcess(-1, -1);
    }
    return ChildProcess(pid, pipeFds[0]);
  }

  // Runs body in a fork; its return value becomes the exit status.
  static ChildProcess Fork(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return ChildProcess(pid, -1);
  }

  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), output_(other.output_) {
    other.pid_ = -1;
    other.output_ = -1;
  }
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  // A child still running when its test ends is killed, never left behind.
  ~ChildProcess() {
    if (pid_ > 0) {
      Kill();
      Wait();
    }
    if (output_ >= 0) ::close(output_);
  }

  bool Started() const { return pid_ > 0; }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }

  ChildEnd Wait() {
    ChildEnd end;
    // Read to the end first: a child blocked on a full pipe would never exit.
    if (output_ >= 0) {
      char buffer[4096];
      for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        end.output.append(buffer, static_cast<size_t>(n));
      }
    }
    int status = 0;
    if (pid_ > 0) {
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
      if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    }
    return end;
  }

  // Kills the child after delay unless it ended before; the returned end tells which happened.
  ChildEnd KillAfter(std::chrono::microseconds delay) {
    std::this_thread::sleep_for(delay);
    Kill();
    return Wait();
  }

 private:
  ChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}

  pid_t pid_;
  int output_;  // read end of the child's stdout and stderr, or -1
};

// The seed of a test's random kill delays: VELTO_KILL_SEED when set, to replay a failure that
// printed it, else a fresh one.
inline unsigned KillSeed() {
  const char* replay = std::getenv("VELTO_KILL_SEED");
  return replay ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10)) : std::random_device{}();
}

// Runs program to its end; see ChildProcess::Start.
inline ChildEnd RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder, const ChildProcess::Setup& setup = {}) {
  return ChildProcess::Start(program, arguments, folder, setup).Wait();
}

}  // namespace velto::testing

// Side-by-side timings of the platform's file paths against the system's own tools, measured
// in one run on the same files (medians of CPU and wall-clock time):
//   decode   TJPEGImage load + decode        vs  djpeg -dct float -outfile /dev/null
//   load     TBitmap::LoadFromFile (BMP)     vs  cp
//   save     TBitmap::SaveToFile (BMP)       vs  cp
// The tools run as processes, so our load and decode are also timed as a child process of
// this program (same start-up costs); in-process times are printed beside them.
//
// Usage: platform_io_bench JPEG BMP [--runs N]
//        platform_io_bench --child decode JPEG | --child load-bmp BMP   (used by itself)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"

extern char** environ;

namespace velto {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Medians of wall-clock time and of CPU time (user + system). On a machine shared with other
// work the CPU time is the steadier figure; both are printed.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

// Work returns the CPU seconds it used.
using Work = std::function<double()>;

// In-process work, its CPU time measured here.
Work InProcess(std::function<void()> work) {
  return [work = std::move(work)] {
    const double start = ProcessCpuSeconds();
    work();
    return ProcessCpuSeconds() - start;
  };
}

// Medians of runs timings after one untimed warm-up (file cache, page tables).
Timing Median(int runs, const Work& work, const std::function<void()>& before = {}) {
  if (before) before();
  work();
  std::vector<double> walls, cpus;
  for (int i = 0; i < runs; ++i) {
    if (before) before();
    const auto start = Clock::now();
    cpus.push_back(work());
    walls.push_back(Seconds(Clock::now() - start));
  }
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

// Runs a program to its end; returns the CPU seconds it used.
Work Process(std::vector<std::string> args) {
  return [args = std::move(args)] {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argv[0]);
      std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s failed\n", args[0].c_str());
      std::exit(1);
    }
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  };
}

void DecodeJpeg(const std::string& file) {
  TJPEGImage image;
  image.LoadFromFile(file);
  image.DIBNeeded();
}

void LoadBmp(const std::string& file) {
  TBitmap bitmap;
  bitmap.LoadFromFile(file);
}

int Child(const std::string& what, const std::string& file) {
  try {
    if (what == "decode") {
      DecodeJpeg(file);
    } else if (what == "load-bmp") {
      LoadBmp(file);
    } else {
      return 2;
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

void Row(const char* what, const Timing& ours, const char* tool, const Timing& theirs, double target) {
  const double cpuRatio = ours.cpu / theirs.cpu;
  std::printf(
      "  %-38s cpu %7.1f ms  wall %7.1f ms | %-36s cpu %7.1f ms  wall %7.1f ms | ratio cpu %5.2f  wall %5.2f"
      "  (target <= %.1f on cpu: %s)\n",
      what, ours.cpu * 1e3, ours.wall * 1e3, tool, theirs.cpu * 1e3, theirs.wall * 1e3, cpuRatio,
      ours.wall / theirs.wall, target, cpuRatio <= target ? "met" : "MISSED");
}

int Main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3]);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s JPEG BMP [--runs N]\n", argv[0]);
    return 2;
  }
  const std::string jpeg = argv[1], bmp = argv[2];
  int runs = 9;
  if (argc == 5 && std::strcmp(argv[3], "--runs") == 0) runs = std::max(1, std::atoi(argv[4]));
  const std::string self = fs::read_symlink("/proc/self/exe").string();

  std::string scratchPattern = (fs::temp_directory_path() / "velto-platform-bench-XXXXXX").string();
  if (!::mkdtemp(scratchPattern.data())) return 1;
  const fs::path scratch = scratchPattern;
  const std::string copyTarget = (scratch / "copy.bmp").string();
  const std::string saveTarget = (scratch / "saved.bmp").string();
  const auto clearTargets = [&] {
    fs::remove(copyTarget);
    fs::remove(saveTarget);
  };

  TJPEGImage probe;
  probe.LoadFromFile(jpeg);
  TBitmap bitmap;
  bitmap.LoadFromFile(bmp);
  std::printf("JPEG %s: %d x %d, %s, %ju bytes\n", jpeg.c_str(), probe.Width(), probe.Height(),
              probe.ProgressiveEncoding() ? "several scans" : "one scan", static_cast<uintmax_t>(fs::file_size(jpeg)));
  std::printf("BMP  %s: %d x %d, %ju bytes\n", bmp.c_str(), bitmap.Width(), bitmap.Height(),
              static_cast<uintmax_t>(fs::file_size(bmp)));
  std::printf("medians of %d runs after one warm-up\n\n", runs);

  const Timing startUp = Median(runs, Process({"true"}));

  const Timing decodeChild = Median(runs, Process({self, "--child", "decode", jpeg}));
  const Timing decodeInProcess = Median(runs, InProcess([&] { DecodeJpeg(jpeg); }));
  const Timing djpeg = Median(runs, Process({"djpeg", "-dct", "float", "-outfile", "/dev/null", jpeg}));

  const Timing loadChild = Median(runs, Process({self, "--child", "load-bmp", bmp}));
  const Timing loadInProcess = Median(runs, InProcess([&] { LoadBmp(bmp); }));
  const Timing save = Median(runs, InProcess([&] { bitmap.SaveToFile(saveTarget); }), clearTargets);
  const Timing cp = Median(runs, Process({"cp", bmp, copyTarget}), clearTargets);

  std::printf("(a) JPEG decode, full size, float IDCT, 24-bit\n");
  Row("TJPEGImage, child process", decodeChild, "djpeg -dct float -outfile /dev/null", djpeg, 1.1);
  Row("TJPEGImage, in process", decodeInProcess, "djpeg -dct float -outfile /dev/null", djpeg, 1.1);
  std::printf("(b) 24-bit BMP\n");
  Row("TBitmap::LoadFromFile, child process", loadChild, "cp", cp, 2.0);
  Row("TBitmap::LoadFromFile, in process", loadInProcess, "cp", cp, 2.0);
  Row("TBitmap::SaveToFile, in process", save, "cp", cp, 2.0);
  std::printf("\nstarting a process (\"true\") costs cpu %.1f ms, wall %.1f ms of each tool's figures\n",
              startUp.cpu * 1e3, startUp.wall * 1e3);

  fs::remove_all(scratch);
  return 0;
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) { return velto::Main(argc, argv); }

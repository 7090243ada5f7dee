// libFuzzer target: the whole path of one file through a batch worker, as the window runs it.
// The first byte picks the worker, the second the target size; the rest is the file, written
// to a scratch folder under the name the worker expects. Any exception of the program's own
// kinds is a clean refusal (the batch shows it and stops); the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh resize_fuzz.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/workers/koda.h"
#include "platform/core/Exceptions.h"
#include "tests/fuzz/ScratchFolder.h"

namespace {

using velto::fuzz::ScratchFolder;

struct Worker {
  const char* name;
  void (*run)(const std::string& path, const velto::WorkerSettings& settings);
};

const Worker kWorkers[] = {
    {"in.jpg", velto::ResizeJpgFast},
    {"in.jpg", velto::ResizeJpgQuality},
    {"in.bmp", velto::ResizeBmpFast},
    {"in.bmp", velto::ResizeBmpQuality},
    {"in.gif", velto::ResizeGifFast},
    {"in.gif", velto::ResizeGifQuality},
    {"in.jpg", [](const std::string& path, const velto::WorkerSettings&) { velto::JpgToGif(path); }},
    {"in.gif", [](const std::string& path, const velto::WorkerSettings&) { velto::GifToJpg(path); }},
    {"in.bmp", [](const std::string& path, const velto::WorkerSettings& s) {
       velto::RotateImageFile(path, 0, s.jpegQuality, s.outputPrefix);
     }},
    {"in.gif", [](const std::string& path, const velto::WorkerSettings& s) {
       velto::RotateImageFile(path, 1, s.jpegQuality, s.outputPrefix);
     }},
    // The GIF options: every frame composed, transformed and written again.
    {"in.gif", [](const std::string& path, const velto::WorkerSettings& s) {
       velto::WorkerSettings kept = s;
       kept.gif = {true, true};
       velto::ResizeGifQuality(path, kept);
     }},
    {"in.gif", [](const std::string& path, const velto::WorkerSettings& s) {
       velto::RotateImageFile(path, 2, s.jpegQuality, s.outputPrefix, {true, false});
     }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Worker& worker = kWorkers[data[0] % (sizeof kWorkers / sizeof kWorkers[0])];
  const std::string path = ScratchFolder() + "/" + worker.name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
  velto::WorkerSettings settings;
  settings.sizeText = std::to_string(1 + data[1] % 96);
  settings.outputPrefix = "out-";
  try {
    worker.run(path, settings);
  } catch (const velto::Exception&) {
  }
  return 0;
}

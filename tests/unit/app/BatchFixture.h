#pragma once
// A folder of real image files that becomes the current directory, and a host that records
// what the driver asks of the window.

#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "app/batch.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"
#include "support/SettingsSandbox.h"

namespace velto::testing {

// A 24-bit picture with a smooth gradient, so JPEG encodes it well.
inline void FillGradient(TBitmap& bitmap, int width, int height) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / width);
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / height);
      row[3 * x + 2] = 128;
    }
  }
}

inline void WriteBmp(const std::string& path, int width, int height) {
  TBitmap bitmap;
  FillGradient(bitmap, width, height);
  bitmap.SaveToFile(path);
}

// The gradient reduced to the GIF's palette.
inline void WriteGif(const std::string& path, int width, int height) {
  TBitmap bitmap;
  FillGradient(bitmap, width, height);
  TGIFImage gif;
  gif.Assign(&bitmap);
  gif.SaveToFile(path);
}

inline void WriteJpeg(const std::string& path, int width, int height, int quality = 90) {
  TBitmap bitmap;
  FillGradient(bitmap, width, height);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  jpeg.SetCompressionQuality(static_cast<TJPEGQualityRange>(quality));
  jpeg.SaveToFile(path);
}

// Width and height of a picture file, through the loader the program uses.
struct Size2 {
  int width, height;
  bool operator==(const Size2&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Size2& size) {
  return out << size.width << " x " << size.height;
}
inline Size2 JpegSize(const std::string& path) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile(path);
  return {jpeg.Width(), jpeg.Height()};
}
inline Size2 BmpSize(const std::string& path) {
  TBitmap bitmap;
  bitmap.LoadFromFile(path);
  return {bitmap.Width(), bitmap.Height()};
}
inline Size2 GifSize(const std::string& path) {
  TGIFImage gif;
  gif.LoadFromFile(path);
  return {gif.Width(), gif.Height()};
}

// The working folder of one test: a sandboxed home, a fresh folder as current directory.
class BatchFolder {
 public:
  BatchFolder() : previous_(std::filesystem::current_path()) {
    RegisterJPEGImage();
    std::filesystem::current_path(sandbox_.Home());
  }
  ~BatchFolder() { std::filesystem::current_path(previous_); }
  std::filesystem::path Path() const { return sandbox_.Home(); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path() / name); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  SettingsSandbox sandbox_;
  std::filesystem::path previous_;
};

class RecordingHost : public BatchHost {
 public:
  std::vector<BatchItem> items;
  bool answer = true;
  std::vector<std::string> calls;  // the order of what the driver asked
  bool progressVisible = false;
  int progressMax = -1;
  int progressPosition = -1;
  int messagesProcessed = 0;
  int filesDone = 0;
  int stopAfter = -1;  // files done before the host asks for a stop; -1 never
  struct Written {
    std::string output;
    std::optional<TrashedFile> original;
  };
  std::vector<Written> written;

  std::vector<BatchItem> Items() override { return items; }
  void FileDone(const std::string&, FileOutcome) override { ++filesDone; }
  void OutputWritten(const std::string& output, const std::optional<TrashedFile>& original) override {
    written.push_back({output, original});
  }
  bool StopRequested() override { return stopAfter >= 0 && filesDone >= stopAfter; }
  void ProcessMessages() override { ++messagesProcessed; }
  bool ConfirmOverwrite() override {
    calls.push_back("confirm");
    return answer;
  }
  void AddFolderToRecent() override { calls.push_back("recent"); }
  void Osvezi() override { calls.push_back("refresh"); }
  void SetProgressVisible(bool visible) override {
    progressVisible = visible;
    calls.push_back(visible ? "show" : "hide");
  }
  void SetProgressMax(int maximum) override { progressMax = maximum; }
  void SetProgressPosition(int position) override { progressPosition = position; }

  void Select(std::initializer_list<const char*> names, std::initializer_list<const char*> unselected = {}) {
    for (const char* name : names) items.push_back({name, true});
    for (const char* name : unselected) items.push_back({name, false});
  }
};

}  // namespace velto::testing

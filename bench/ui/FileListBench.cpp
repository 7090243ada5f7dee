// How long the browser takes to show a folder of many pictures: the file list alone reading the
// folder, and the main window moving to it (folder list, file list and drive box), each measured
// until the file list has painted the new folder. The program runs offscreen with its settings
// in a temporary home; the folder is read from the page cache after the first run.
// Usage: file_list_bench [PICTURES] [RUNS]   prints "name median-ms max-ms" lines.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/PictureSupport.h"
#include "app/ui/resize.h"
#include "bench/ui/PaintCounter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto {
namespace {

// Files beside the pictures that the list's mask leaves out; they make the filter do its work.
constexpr int kOtherFiles = 200;
// Longest wait for a paint before the run counts as broken: far above any plausible time.
constexpr qint64 kPaintDeadlineMs = 60000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "file_list_bench: %s\n", what);
  std::exit(1);
}

// A folder of pictures as a camera names them (copies of one small JPEG) and some other files.
void FillFolder(const QString& folder, int pictures) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(32, 24);
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  const QString first = folder + "/IMG_00000.jpg";
  jpeg.SaveToFile(first.toStdString());
  QFile source(first);
  if (!source.open(QIODevice::ReadOnly)) Fail("cannot read the first picture");
  const QByteArray bytes = source.readAll();
  // Written directly: QFile::copy syncs each file to the disk, a minute for 10,000 files.
  auto write = [](const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) Fail("cannot write the folder");
  };
  for (int i = 1; i < pictures; ++i) write(folder + QString::asprintf("/IMG_%05d.jpg", i), bytes);
  for (int i = 0; i < kOtherFiles; ++i) write(folder + QString::asprintf("/notes_%03d.txt", i), QByteArray());
}

// Milliseconds from the change until the list's viewport has painted, events processed as the
// program's event loop would.
double UntilPainted(PaintCounter& counter, const std::function<void()>& change) {
  const int before = counter.paints;
  QElapsedTimer clock;
  clock.start();
  change();
  while (counter.paints == before) {
    if (clock.elapsed() > kPaintDeadlineMs) Fail("the list was never painted");
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return clock.nsecsElapsed() / 1e6;
}

double TimeOf(const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  work();
  return clock.nsecsElapsed() / 1e6;
}

void Print(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.1f %.1f\n", name, ms[ms.size() / 2], ms.back());
}

// Every run goes from an empty folder to the full one, so that each one reads it anew.
void Measure(const QString& full, const QString& empty, int pictures, int runs) {
  TFileListBox list(nullptr);
  list.resize(400, 600);
  list.show();
  PaintCounter listPaints(list.viewport());
  std::vector<double> update, painted;
  for (int run = 0; run < runs; ++run) {
    list.SetDirectory(empty);
    update.push_back(TimeOf([&] { list.SetDirectory(full); }));
    if (list.count() != pictures) Fail("the file list does not hold every picture");
    list.SetDirectory(empty);
    painted.push_back(UntilPainted(listPaints, [&] { list.SetDirectory(full); }));
  }
  list.hide();
  Print("file-list-update", update);
  Print("file-list-painted", painted);

  TForm1 form;
  form.show();
  form.activateWindow();
  QElapsedTimer wait;
  wait.start();
  // The first activation opens the most recent folder; the runs come after it.
  while (!form.isActiveWindow() && wait.elapsed() < kPaintDeadlineMs) QApplication::processEvents();
  QApplication::processEvents();
  PaintCounter windowPaints(form.FileListBox10->viewport());
  std::vector<double> window;
  for (int run = 0; run < runs; ++run) {
    form.DirectoryListBox10->SetDirectory(empty);
    QApplication::processEvents();
    window.push_back(UntilPainted(windowPaints, [&] { form.DirectoryListBox10->SetDirectory(full); }));
    if (form.FileListBox10->count() != pictures) Fail("the window's file list does not hold every picture");
  }
  Print("window-folder-change-painted", window);
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int pictures = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (pictures < 1 || runs < 1) velto::Fail("usage: file_list_bench [PICTURES] [RUNS]");

  QTemporaryDir root;
  if (!root.isValid()) velto::Fail("no temporary folder");
  // The window reads and writes its settings: keep them out of the user's home.
  for (const char* folder : {"home", "config", "data", "full", "empty"}) QDir(root.path()).mkpath(folder);
  qputenv("HOME", (root.path() + "/home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());

  QApplication application(argc, argv);
  velto::InstallPictureSupport();
  velto::FillFolder(root.path() + "/full", pictures);
  std::printf("# %d pictures and %d other files, median and max of %d runs, offscreen\n", pictures,
              velto::kOtherFiles, runs);
  velto::Measure(root.path() + "/full", root.path() + "/empty", pictures, runs);
  return 0;
}

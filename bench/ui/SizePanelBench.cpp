// How long the size panel takes to follow the focus through a folder of
// 12-megapixel photographs (bench/make-inputs.sh's photo12-*.jpg, linked many
// times into one folder): the focus moved as the arrow keys move it, measured
// until the panel shows the new sizes; and the header reading alone. The
// program runs offscreen with its settings in a temporary home; the files are
// read from the page cache after the first pass, as when scrolling to and fro.
// Usage: size_panel_bench [INPUTS] [FILES] [RUNS]   prints "name median-ms
// max-ms" lines, per file.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/formats/PictureFormats.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/PictureSupport.h"
#include "app/ui/resize.h"

namespace velto {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "size_panel_bench: %s\n", what);
  std::exit(1);
}

void Print(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.3f %.3f\n", name, ms[ms.size() / 2], ms.back());
}

// files links to the photographs, taken in turn.
void FillFolder(const QString& folder, const QStringList& photos, int files) {
  for (int i = 0; i < files; ++i)
    if (!QFile::link(photos[i % photos.size()], folder + QString::asprintf("/IMG_%04d.jpg", i)))
      Fail("cannot link the photographs");
}

void Measure(const QString& folder, int runs) {
  TForm1 form;
  form.show();
  form.activateWindow();
  QElapsedTimer wait;
  wait.start();
  while (!form.isActiveWindow() && wait.elapsed() < 60000) QApplication::processEvents();
  QApplication::processEvents();
  form.DirectoryListBox10->SetDirectory(folder);
  form.Edit5->setText("640");
  TFileListBox& list = *form.FileListBox10;
  if (list.count() == 0) Fail("the file list is empty");

  std::vector<double> panel, header;
  for (int run = 0; run < runs; ++run) {
    for (int row = 0; row < list.count(); ++row) {
      QElapsedTimer clock;
      clock.start();
      // The focus alone, as Ctrl+arrow moves it: no selection, so no preview is
      // loaded.
      list.setCurrentItem(list.item(row), QItemSelectionModel::NoUpdate);
      const double ms = clock.nsecsElapsed() / 1e6;
      if (!form.SizePanel->text().contains("→")) Fail("the panel shows no sizes");
      panel.push_back(ms);

      const std::string file = QFile::encodeName(QDir(folder).filePath(list.item(row)->text())).toStdString();
      clock.restart();
      if (!ReadPictureHeader(file, FormatNamed("JPEG"))) Fail("a header cannot be read");
      header.push_back(clock.nsecsElapsed() / 1e6);
    }
    QApplication::processEvents();
  }
  Print("size-panel-focus", panel);
  Print("picture-header", header);
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QString cache = qEnvironmentVariableIsSet("XDG_CACHE_HOME") ? qEnvironmentVariable("XDG_CACHE_HOME")
                                                                    : QDir::homePath() + "/.cache";
  const QString inputs = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : cache + "/velto-bench-inputs";
  const int files = argc > 2 ? std::atoi(argv[2]) : 200;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  if (files < 1 || runs < 1) velto::Fail("usage: size_panel_bench [INPUTS] [FILES] [RUNS]");
  QStringList photos;
  for (const QString& name : QDir(inputs).entryList({"photo12-*.jpg"}, QDir::Files, QDir::Name))
    photos << QDir(inputs).absoluteFilePath(name);
  if (photos.isEmpty()) velto::Fail("no photo12-*.jpg in the inputs folder: run bench/make-inputs.sh");

  QTemporaryDir root;
  if (!root.isValid()) velto::Fail("no temporary folder");
  for (const char* folder : {"home", "config", "data", "photos"}) QDir(root.path()).mkpath(folder);
  qputenv("HOME", (root.path() + "/home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());

  QApplication application(argc, argv);
  velto::InstallPictureSupport();
  velto::FillFolder(root.path() + "/photos", photos, files);
  std::printf(
      "# %d links to %lld photographs of 12 megapixels, median and max "
      "of %d passes, offscreen\n",
      files, static_cast<long long>(photos.size()), runs);
  velto::Measure(root.path() + "/photos", runs);
  return 0;
}

// How long the preview takes to show a large photograph: from a click on the file in the main
// window's file list, as the user clicks, until the preview window has painted it. The clicks go
// round the 12-megapixel JPEGs of a folder, so that each one loads another file; the files come
// from the page cache after the first round, which is not counted. The program runs offscreen
// with its settings in a temporary home and the preview at its start-up size (divisor 4).
// Usage: preview_bench INPUTS_DIR [RUNS]   prints "name median-ms max-ms" lines: one for every
// picture, then "preview-click-painted" over all clicks.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/PictureSupport.h"
#include "app/ui/preview.h"
#include "app/ui/resize.h"
#include "bench/ui/PaintCounter.h"

namespace velto {
namespace {

// Longest wait for a paint before the run counts as broken: far above any plausible time.
constexpr qint64 kPaintDeadlineMs = 60000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "preview_bench: %s\n", what);
  std::exit(1);
}

void WaitUntil(const std::function<bool()>& done, const char* failure) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > kPaintDeadlineMs) Fail(failure);
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Milliseconds from the click on the item until the preview's picture has painted. The paint
// counts once processEvents returns, which is after the label's paintEvent, scaling included.
double ClickUntilPainted(TForm1& form, PaintCounter& previewPaints, const QString& name) {
  TFileListBox& list = *form.FileListBox10;
  const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
  if (found.size() != 1) Fail("a picture is missing from the file list");
  list.scrollToItem(found[0]);
  QApplication::processEvents();
  const QPoint at = list.visualItemRect(found[0]).center();
  const int before = previewPaints.paints;
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
  // The picture is decoded beside the window: it has painted once the decode is delivered and
  // the label painted since the click; a paint the delivery asked for comes with the next pass.
  WaitUntil([&] { return !form.PreviewForm->Decoding() && previewPaints.paints != before; },
            "the preview was never painted");
  QApplication::processEvents();
  const double ms = clock.nsecsElapsed() / 1e6;
  if (list.FileName() != QDir(list.Directory()).filePath(name)) Fail("the click did not select the picture");
  if (form.PreviewForm->Picture().isNull()) Fail("the preview shows no picture");
  return ms;
}

void Print(const QString& name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.1f %.1f\n", name.toUtf8().constData(), ms[ms.size() / 2], ms.back());
}

void Measure(const QString& inputs, int runs) {
  const QStringList pictures = QDir(inputs).entryList({"photo12-*.jpg"}, QDir::Files, QDir::Name);
  if (pictures.isEmpty()) Fail("no photo12-*.jpg in the inputs folder (bench/make-inputs.sh makes them)");

  TForm1 form;
  form.show();
  form.activateWindow();
  // The first activation opens the most recent folder, and a timer shows the preview.
  WaitUntil([&] { return form.isActiveWindow() && form.PreviewForm->isVisible(); }, "the window never started");
  form.DirectoryListBox10->SetDirectory(inputs);
  QApplication::processEvents();
  PaintCounter previewPaints(form.PreviewForm->Image1);

  for (const QString& name : pictures) ClickUntilPainted(form, previewPaints, name);  // warm-up
  std::map<QString, std::vector<double>> times;
  std::vector<double> all;
  for (int run = 0; run < runs; ++run) {
    for (const QString& name : pictures) {
      const double ms = ClickUntilPainted(form, previewPaints, name);
      times[name].push_back(ms);
      all.push_back(ms);
    }
  }
  for (const QString& name : pictures) Print("preview-click-painted:" + name, times[name]);
  Print("preview-click-painted", all);
  std::printf("# preview %dx%d for the last picture\n", form.PreviewForm->Image1->width(),
              form.PreviewForm->Image1->height());
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) velto::Fail("usage: preview_bench INPUTS_DIR [RUNS]");
  const QString inputs = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (runs < 1) velto::Fail("usage: preview_bench INPUTS_DIR [RUNS]");

  QTemporaryDir root;
  if (!root.isValid()) velto::Fail("no temporary folder");
  // The window reads and writes its settings: keep them out of the user's home.
  for (const char* folder : {"home", "config", "data"}) QDir(root.path()).mkpath(folder);
  qputenv("HOME", (root.path() + "/home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());

  QApplication application(argc, argv);
  velto::InstallPictureSupport();
  std::printf("# a click on each photo12-*.jpg in turn until the preview painted, %d runs, offscreen\n", runs);
  velto::Measure(inputs, runs);
  return 0;
}

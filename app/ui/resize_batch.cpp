// The batch commands of TForm1. Each handler reads the controls into a BatchControls and runs the
// shared batch driver on a thread of its own, with the window as its host: the window keeps
// answering meanwhile, and the resize button becomes the stop. Every other command waits until
// the batch has ended; the window then reads the folder again, keeps the selection and sums the
// batch up in the status bar.

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <thread>
#include <type_traits>

#include "app/BatchJournal.h"
#include "app/messages.h"
#include "app/ui/FileListBox.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"

namespace velto {

namespace {

// Runs work on the window's thread and waits for it; an exception it raises reaches the caller.
template <typename Work>
auto OnWindowThread(QObject& window, Work work) -> decltype(work()) {
  using Result = decltype(work());
  if (QThread::currentThread() == window.thread()) return work();
  std::exception_ptr failure;
  std::conditional_t<std::is_void_v<Result>, bool, Result> result{};
  QMetaObject::invokeMethod(
      &window,
      [&] {
        try {
          if constexpr (std::is_void_v<Result>) work();
          else result = work();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<Result>) return result;
}

// A file as a failure names it: its folder's name and its own, "b/broken.jpg".
QString ShortName(const std::string& item) {
  const QFileInfo file(QFile::decodeName(item.c_str()));
  return file.dir().dirName() + "/" + file.fileName();
}

}  // namespace

class TForm1::WindowHost : public BatchHost {
 public:
  // The items are read here, on the window's thread, when the command starts. Absolute paths:
  // the folder can change between two files of a batch, and that must change nothing about which
  // files the batch reads and where it writes.
  explicit WindowHost(TForm1& form) : form_(form) {
    const TFileListBox& list = *form_.FileListBox10;
    const QDir folder(list.Directory());
    for (int i = 0; i < list.count(); ++i)
      items_.push_back({QFile::encodeName(folder.absoluteFilePath(list.item(i)->text())).toStdString(),
                        list.item(i)->isSelected()});
  }

  std::vector<BatchItem> Items() override { return items_; }
  // The window's own event loop runs while the driver works.
  void ProcessMessages() override {}

  bool ConfirmOverwrite() override {
    return OnWindowThread(form_, [this] {
      QMessageBox box(QMessageBox::Question, Text(text::kConfirm), appmsg::kOverwriteQuestion.Text(),
                      QMessageBox::NoButton, &form_);
      QPushButton* ok = box.addButton(Text(text::kOk), QMessageBox::AcceptRole);
      box.addButton(Text(text::kCancel), QMessageBox::RejectRole);  // also what closing the box means
      box.exec();
      return box.clickedButton() == ok;
    });
  }

  void AddFolderToRecent() override { OnWindowThread(form_, [this] { form_.AddFolderToRecent(); }); }
  // The window reads the folder again once the batch has ended, however it ended.
  void Osvezi() override {}
  void SetProgressVisible(bool visible) override {
    OnWindowThread(form_, [this, visible] { form_.ProgressBar1->setVisible(visible); });
  }
  // A bar whose maximum equals its minimum shows Qt's busy animation; with nothing selected the
  // bar must stand still and empty instead.
  void SetProgressMax(int maximum) override {
    selected_ = maximum;
    OnWindowThread(form_, [this, maximum] { form_.ProgressBar1->setMaximum(std::max(maximum, 1)); });
  }
  void SetProgressPosition(int position) override {
    OnWindowThread(form_, [this, position] { form_.ProgressBar1->setValue(position); });
  }
  void FileDone(const std::string&, FileOutcome outcome) override {
    written_ += outcome == FileOutcome::Written;
    kept_ += outcome == FileOutcome::KeptSource;
  }
  void Warning(const std::string& item, const std::string& message) override {
    failures_ << QFile::decodeName(item.c_str()) + ": " + QString::fromStdString(message);
    ++warnings_;
  }
  void OutputWritten(const std::string& output, const std::optional<TrashedFile>& original) override {
    journal_.Add(output, original);
  }
  bool StopRequested() override { return stop_; }

  // Asks what to do unless "skip all" was chosen, or a stop is already on its way.
  bool ContinueAfterFailure(const std::string& item, const std::exception& failure) override {
    const QString reason = QString::fromUtf8(failure.what());
    failures_ << QFile::decodeName(item.c_str()) + ": " + reason;
    if (skipAll_ || stop_) return true;
    return OnWindowThread(form_, [&] {
      QMessageBox box(QMessageBox::Critical, kApplicationTitle,
                      Text(text::kFailure).arg(ShortName(item), reason), QMessageBox::NoButton, &form_);
      QPushButton* skip = box.addButton(Text(text::kSkip), QMessageBox::AcceptRole);
      QPushButton* skipAll = box.addButton(Text(text::kSkipAll), QMessageBox::AcceptRole);
      QPushButton* stop = box.addButton(Text(text::kStop), QMessageBox::RejectRole);
      box.setDefaultButton(stop);
      box.setEscapeButton(stop);
      box.exec();
      skipAll_ = box.clickedButton() == skipAll;
      endedOnFailure_ = box.clickedButton() != skip && !skipAll_;
      return !endedOnFailure_;
    });
  }

  void Stop() { stop_ = true; }
  // The batch ended on a failure the user already saw in the question.
  bool EndedOnFailure() const { return endedOnFailure_; }
  // Whether the batch reached its files (the overwrite question was answered OK, the size was
  // a number), so that there is something to sum up.
  bool ReachedFiles() const { return selected_ >= 0; }
  int Written() const { return written_; }
  int Failed() const { return static_cast<int>(failures_.size()) - warnings_; }
  int Skipped() const { return selected_ - written_ - kept_ - Failed(); }
  int Kept() const { return kept_; }
  int Warned() const { return warnings_; }
  const QStringList& Failures() const { return failures_; }

 private:
  TForm1& form_;
  std::vector<BatchItem> items_;
  BatchJournal journal_;
  std::atomic<bool> stop_ = false;
  // Set on the driver's thread, read on the window's once the driver has ended.
  int selected_ = -1;
  int written_ = 0;
  int kept_ = 0;      // sources "never larger" kept
  int warnings_ = 0;  // of failures_, the warnings about files that were written
  bool skipAll_ = false;
  bool endedOnFailure_ = false;
  QStringList failures_;
};

BatchControls TForm1::ReadControls() const {
  BatchControls controls;
  controls.Edit5 = Edit5->text().toStdString();
  controls.TrackBar4 = TrackBar4->value();
  controls.Edit1 = Edit1->text().toStdString();
  controls.Edit2 = Edit2->text().toStdString();
  controls.Edit3 = Edit3->text().toStdString();
  controls.TrackBar1 = TrackBar1->value();
  controls.TrackBar2 = TrackBar2->value();
  controls.TrackBar3 = TrackBar3->value();
  controls.TrackBar9 = TrackBar9->value();
  controls.Radio1 = Radio1->ItemIndex();
  controls.TrackBar10 = TrackBar10->value();
  controls.CheckBox1 = CheckBox1->isChecked();
  controls.Radio2 = Radio2->ItemIndex();
  controls.TrackBar7 = TrackBar7->value();
  controls.KeepGifAnimation1 = KeepGifAnimation1->isChecked();
  controls.AdaptiveGifPalette1 = AdaptiveGifPalette1->isChecked();
  controls.NoEnlarge1 = NoEnlarge1->isChecked();
  // Output format, file-size ceiling, metadata and never larger.
  controls.OutputFormat1 = outputFormat_;
  controls.MaxBytes1 = maxBytes_;
  controls.StripLocation1 = StripLocation1->isChecked();
  controls.StripMetadata1 = StripMetadata1->isChecked();
  controls.NeverLarger1 = NeverLarger1->isChecked();
  // The window never overwrites an original for good: the Trash can give it back.
  controls.TrashReplacedOriginals = true;
  return controls;
}

// Only the main resize changes controls: it copies the visible size and grade to the tabs.
void TForm1::WriteBackControls(const BatchControls& controls) {
  Edit1->setText(QString::fromStdString(controls.Edit1));
  Edit2->setText(QString::fromStdString(controls.Edit2));
  Edit3->setText(QString::fromStdString(controls.Edit3));
  TrackBar1->setValue(controls.TrackBar1);
  TrackBar2->setValue(controls.TrackBar2);
  TrackBar3->setValue(controls.TrackBar3);
}

bool TForm1::BatchRunning() const { return host_ != nullptr; }

void TForm1::StopBatch() {
  if (host_) host_->Stop();
}

// While a batch runs, the resize button is its stop and Esc stops it too; everything else that
// starts work waits.
void TForm1::SetBatchRunning(bool running) {
  Button14->setText(Text(running ? text::kStop : text::kResize));
  for (QWidget* part : {static_cast<QWidget*>(MainMenu2), static_cast<QWidget*>(Panel3),
                        static_cast<QWidget*>(Edit5), static_cast<QWidget*>(TrackBar4),
                        static_cast<QWidget*>(PageControl1), static_cast<QWidget*>(FailedFilesButton)})
    part->setEnabled(!running);
  StopKey->setEnabled(running);
  UpdateUndoItem();
}

void TForm1::RunCommand(BatchCommand command) {
  if (BatchRunning() || !SizeWithinCeiling(command)) return;
  BatchControls controls = ReadControls();
  const QString folder = FileListBox10->Directory();
  QStringList selection;
  for (const QListWidgetItem* item : FileListBox10->selectedItems()) selection << item->text();

  WindowHost running(*this);
  host_ = &running;
  SetBatchRunning(true);
  std::exception_ptr failure;
  QEventLoop untilDone;
  std::thread driver([&] {
    try {
      RunBatch(command, running, controls, Batch);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&untilDone, &QEventLoop::quit, Qt::QueuedConnection);
  });
  untilDone.exec();
  driver.join();
  host_ = nullptr;
  SetBatchRunning(false);
  WriteBackControls(controls);

  ProgressBar1->setVisible(false);
  ProgressBar1->setValue(ProgressBar1->minimum());
  if (running.ReachedFiles()) {
    Osvezi();
    if (FileListBox10->Directory() == folder) FileListBox10->SelectNames(selection);
    QString summary = Text(text::kSummary).arg(running.Written()).arg(running.Skipped()).arg(running.Failed());
    if (running.Kept() > 0) summary += Text(text::kKeptSources).arg(running.Kept());
    if (running.Warned() > 0) summary += Text(text::kWarnings).arg(running.Warned());
    StatusBar1->showMessage(summary, kReportShownMs);
  }
  failedFiles_ = running.Failures();
  FailedFilesButton->setVisible(!failedFiles_.isEmpty());
  if (failure && !running.EndedOnFailure()) Guarded([&] { std::rethrow_exception(failure); });
  if (closeAfterBatch_) close();
}

void TForm1::FailedFilesClick() {
  QDialog dialog(this);
  dialog.setWindowTitle(Text(text::kFailedFilesTitle));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QPlainTextEdit(failedFiles_.join('\n'), &dialog);
  list->setObjectName("FailedFilesList");
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(Text(text::kClose), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(520, 240);
  dialog.exec();
}

void TForm1::Button9Click() {
  BatchControls controls = ReadControls();
  velto::Button9Click(controls);
  WriteBackControls(controls);
}

void TForm1::Button14Click() {
  if (BatchRunning()) StopBatch();
  else RunCommand(BatchCommand::MainResize);
}
void TForm1::Button1Click() { RunCommand(BatchCommand::GifTabResize); }
void TForm1::Button2Click() { RunCommand(BatchCommand::JpgTabResize); }
void TForm1::Button3Click() { RunCommand(BatchCommand::BmpTabResize); }
void TForm1::Button4Click() { RunCommand(BatchCommand::GifToJpg); }
void TForm1::Button5Click() { RunCommand(BatchCommand::JpgToGif); }
void TForm1::Button6Click() { RunCommand(BatchCommand::BmpToJpg); }
void TForm1::Button7Click() { RunCommand(BatchCommand::BmpToGif); }
void TForm1::Button8Click() { RunCommand(BatchCommand::Rotate); }
void TForm1::Button10Click() { RunCommand(BatchCommand::JpegQuality); }
void TForm1::Button13Click() { RunCommand(BatchCommand::Grayscale); }

}  // namespace velto

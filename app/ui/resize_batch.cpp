// The batch commands of TForm1. Each handler reads the controls into a BatchControls, runs the
// shared batch driver with the window as its host, writes back what the driver changed, and
// shows a failure in the error box. Nothing is disabled meanwhile: the window processes its
// events after every file.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <algorithm>

#include "app/messages.h"
#include "app/ui/FileListBox.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"
#include "platform/core/StringUtils.h"

namespace velto {

class TForm1::WindowHost : public BatchHost {
 public:
  explicit WindowHost(TForm1& form) : form_(form) {}

  // Absolute paths: the folder can change between two files of a batch (events run after each),
  // and that must change nothing about which files the batch reads and where it writes.
  std::vector<BatchItem> Items() override {
    std::vector<BatchItem> items;
    const TFileListBox& list = *form_.FileListBox10;
    const QDir folder(list.Directory());
    for (int i = 0; i < list.count(); ++i)
      items.push_back({QFile::encodeName(folder.absoluteFilePath(list.item(i)->text())).toStdString(),
                       list.item(i)->isSelected()});
    return items;
  }

  void ProcessMessages() override { QCoreApplication::processEvents(); }

  bool ConfirmOverwrite() override {
    QMessageBox box(QMessageBox::Question, Text(text::kConfirm), appmsg::kOverwriteQuestion.Text(),
                    QMessageBox::NoButton, &form_);
    QPushButton* ok = box.addButton(Text(text::kOk), QMessageBox::AcceptRole);
    box.addButton(Text(text::kCancel), QMessageBox::RejectRole);  // also what closing the box means
    box.exec();
    return box.clickedButton() == ok;
  }

  void AddFolderToRecent() override { form_.AddFolderToRecent(); }
  void Osvezi() override { form_.Osvezi(); }
  void SetProgressVisible(bool visible) override { form_.ProgressBar1->setVisible(visible); }
  // A bar whose maximum equals its minimum shows Qt's busy animation; with nothing selected the
  // bar must stand still and empty instead.
  void SetProgressMax(int maximum) override { form_.ProgressBar1->setMaximum(std::max(maximum, 1)); }
  void SetProgressPosition(int position) override { form_.ProgressBar1->setValue(position); }
  void FileDone(const std::string&, FileOutcome outcome) override {
    form_.passedOverFiles_ += outcome == FileOutcome::PassedOver;
  }

 private:
  TForm1& form_;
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

void TForm1::RunCommand(BatchCommand command) {
  if (!SizeWithinCeiling(command)) return;
  if (!host_) host_ = std::make_unique<WindowHost>(*this);
  BatchControls controls = ReadControls();
  passedOverFiles_ = 0;
  Guarded([&] { RunBatch(command, *host_, controls, Batch); });
  WriteBackControls(controls);
  // The window lists only files its commands take, so a file passed over is one that "never
  // enlarge" left as it was.
  if (passedOverFiles_ > 0)
    StatusBar1->showMessage(QString::fromStdString(Format(appmsg::kPassedOverCount, passedOverFiles_)), kReportShownMs);
}

void TForm1::Button9Click() {
  BatchControls controls = ReadControls();
  velto::Button9Click(controls);
  WriteBackControls(controls);
}

void TForm1::Button14Click() { RunCommand(BatchCommand::MainResize); }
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

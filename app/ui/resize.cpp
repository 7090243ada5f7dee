/*
 * Runs the main window's life cycle. Construction builds the widgets, reads the settings and
 * restores the window's look, then creates the viewer and the preview. The first activation loads
 * the language, the recent folders and the start-up files. Closing stores the size box, the
 * geometry and the grade slider, unless a batch is still running. Handlers that can throw run
 * through Guarded, so an exception ends in the error box instead of leaving the event loop.
 */
#include "app/ui/resize.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "Version.h"
#include "app/jeziki.h"
#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/links.h"
#include "app/ui/preview.h"
#include "app/ui/slika.h"

namespace velto {

namespace {

// The window's size and place (Qt's own description of them, as text) and the grade slider,
// kept from one run to the next.
constexpr const char* kWindowValue = "window";
constexpr const char* kGradeValue = "grade";

}  // namespace

TForm1::~TForm1() = default;

TForm1::TForm1() {
  BuildWindow();
  Guarded([this] { FormCreate(); });
  Guarded([this] { RestoreLook(); });
  // The viewer and the preview are created only after the settings are read, and Timer2 starts
  // last, once both exist.
  Slikca = new TSlikca(this);
  PreviewForm = new TPreviewForm(*this);
  Timer2->start();
}

void TForm1::FormCreate() {
  VersionText = kVersion;
  PreviewDivisor = 4.0L;
  SiteAddress = kMakerSite;
  // The running version is written to the store at every start, before the language is chosen.
  WriteRegString(SettingsKey, "verzija", VersionText.toStdString());
  LanguageNumber = StartLanguage(ReadRegString(SettingsKey, "jezik", ""));
  FirstActivation = true;
}

void TForm1::FormActivate() {
  if (!FirstActivation) return;
  // Cleared first: an error box that a failing step shows takes the activation away and gives it
  // back, and the start-up work must not run again then.
  FirstActivation = false;
  LoadLanguage(LanguageNumber);
  ApplyLanguage();
  NaloziRecent();
  // The browser opens at the folder named by M151's caption, read after NaloziRecent has run.
  DirectoryListBox10->SetDirectory(Caption(M151));
  // When nothing is stored, the size box starts at 640.
  Edit5->setText(QString::fromStdString(ReadRegString(SettingsKey, "pixels", "640")));
  OpenNamedFiles(OpenAtStart);
}

void TForm1::FormClose() {
  WriteRegString(SettingsKey, "pixels", Edit5->text().toStdString());
  // The store holds strings, so the geometry is kept as base64 text, which RestoreLook decodes.
  WriteRegString(SettingsKey, kWindowValue, saveGeometry().toBase64().toStdString());
  WriteRegInteger(SettingsKey, kGradeValue, TrackBar4->value());
}

void TForm1::RestoreLook() {
  const std::string look = ReadRegString(SettingsKey, kWindowValue, "");
  // An empty value, as on a first run, leaves Qt's default geometry.
  if (!look.empty()) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(look)));
  const std::string grade = ReadRegString(SettingsKey, kGradeValue, "");
  // Only "0" or "1" is applied, as the slider value 0 or 1 from the comparison; any other stored
  // text leaves the slider as built.
  if (grade == "0" || grade == "1") TrackBar4->setValue(grade == "1");
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // ActivationChange arrives both when the window gains focus and when it loses it. isActiveWindow
  // keeps only the gain, and FirstActivation limits the work to the first one.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Guarded([this] { FormActivate(); });
}

// During a batch the window closes, and the program quits, once the file at hand is done.
void TForm1::closeEvent(QCloseEvent* event) {
  if (BatchRunning()) {
    closeAfterBatch_ = true;
    StopBatch();
    // Ignoring the event keeps the window open until the batch stops; closeAfterBatch_ records
    // that a close was asked for.
    event->ignore();
    return;
  }
  // FormClose is guarded, so a failing write to the store is shown but still lets the window
  // close.
  Guarded([this] { FormClose(); });
  QMainWindow::closeEvent(event);
}

void TForm1::About1Click() {
  QMessageBox box(QMessageBox::Information, Text(text::kInformation),
                  Text(text::kAboutBox).arg(VersionText) + "\n" + Text(text::kCreditLine) + "\n" +
                      kMakerSiteForDisplay + "\n" + kMakerForumForDisplay + "\n\n" + Text(text::kVisitSite),
                  QMessageBox::NoButton, this);
  QPushButton* ok = box.addButton(Text(text::kOk), QMessageBox::AcceptRole);
  box.addButton(Text(text::kCancel), QMessageBox::RejectRole);
  box.exec();
  // Only the OK button opens the site; Cancel or closing the box does nothing.
  if (box.clickedButton() == ok) OpenAddress(SiteAddress);
}

void TForm1::M19Click() { close(); }

void TForm1::Panel1Click() { OpenAddress(SiteAddress); }
void TForm1::Image1Click() { OpenAddress(SiteAddress); }
void TForm1::Image2Click() { OpenAddress(SiteAddress); }
void TForm1::MM92Click() { OpenAddress(SiteAddress); }
void TForm1::M95Click() { OpenAddress(kMakerForum); }
void TForm1::HotLabel1Click() { OpenAddress(SiteAddress); }

void TForm1::ShowError(const QString& message) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::NoButton, this);
  box.addButton(Text(text::kOk), QMessageBox::AcceptRole);
  box.exec();
}

void TForm1::ShowException(const std::exception& failure) { ShowError(QString::fromUtf8(failure.what())); }

void TForm1::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    ShowException(failure);
  }
}

}  // namespace velto

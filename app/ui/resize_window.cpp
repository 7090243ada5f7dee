// TForm1's visible window: the banner, the folder browser beside the resize controls, the
// status bar, and the timer that shows the preview after start-up.

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Version.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/DriveComboBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/MouseHooks.h"
#include "app/ui/banner.h"
#include "app/ui/resize.h"

namespace velto {

namespace {

// Creates the label as a child of parent, which then owns and deletes it, and names it so it can
// be found by object name.
QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

// Builds the window top to bottom in one column: the banner, then the group box with the browser
// and controls, then the status bar. The menus, pages, undo item and texts are set up last, once
// every widget made here exists. UpdateUndoItem follows the menu builders.
void TForm1::BuildWindow() {
  setObjectName("Form1");
  setWindowTitle(kApplicationTitle);
  setWindowIcon(ProgramIcon());
  // A font in pixels does not grow with the desktop's text scaling.
  QFont font("宋体");
  font.setPixelSize(12);
  setFont(font);
  // The width can grow but never shrink below the first 470 pixels, which leaves the 235-pixel
  // controls column its room beside the browser. Only the height may drop, by up to 82 pixels.
  move(87, 58);
  resize(470, 472);
  setMinimumSize(470, 390);
  // Dropped files land on the window itself.
  setAcceptDrops(true);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  // No margins or spacing, so the banner sits flush against the window's edges and the menu.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  Panel1 = new QFrame(central);
  Panel1->setObjectName("Panel1");
  // The banner's height is fixed, so all spare height goes to GroupBox2, which has stretch 1.
  Panel1->setFixedHeight(kBannerHeight);
  Panel1->setAutoFillBackground(true);
  QPalette navy = Panel1->palette();
  // The navy background fills the banner wherever the picture does not reach, since the stretch
  // after Image1 takes the rest of the row.
  navy.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
  Panel1->setPalette(navy);
  Panel1->setCursor(Qt::PointingHandCursor);
  Image1 = NamedLabel(QString(), "Image1", Panel1);
  Image1->setPixmap(BannerPicture());
  Image1->setCursor(Qt::PointingHandCursor);
  auto* bannerRow = new QHBoxLayout(Panel1);
  bannerRow->setContentsMargins(0, 0, 0, 0);
  bannerRow->addWidget(Image1);
  bannerRow->addStretch();
  // Clicks on the banner's background and on its picture go to separate handlers.
  HookMouse(Panel1, {.click = [this] { Panel1Click(); }});
  HookMouse(Image1, {.click = [this] { Image1Click(); }});
  column->addWidget(Panel1);

  GroupBox2 = new QGroupBox(central);
  GroupBox2->setObjectName("GroupBox2");
  auto* row = new QHBoxLayout(GroupBox2);
  column->addWidget(GroupBox2, 1);

  Panel3 = new QWidget(GroupBox2);
  Panel3->setObjectName("Panel3");
  auto* browser = new QVBoxLayout(Panel3);
  browser->setContentsMargins(0, 0, 0, 0);
  DriveComboBox10 = new TDriveComboBox(Panel3);
  DriveComboBox10->setObjectName("DriveComboBox10");
  DirectoryListBox10 = new TDirectoryListBox(Panel3);
  DirectoryListBox10->setObjectName("DirectoryListBox10");
  FileListBox10 = new TFileListBox(Panel3);
  FileListBox10->setObjectName("FileListBox10");
  browser->addWidget(DriveComboBox10);
  // The folder list and the file list share the browser's spare height equally, while the drive
  // box keeps its own height.
  browser->addWidget(DirectoryListBox10, 1);
  browser->addWidget(FileListBox10, 1);
  // Panel3 takes all spare width because Panel2 is fixed at 235, so widening the window widens
  // only the browser.
  row->addWidget(Panel3, 1);

  Panel2 = new QWidget(GroupBox2);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedWidth(235);
  auto* controls = new QVBoxLayout(Panel2);
  NewSizeLabel = NamedLabel({}, "NewSizeLabel", Panel2);
  Edit5 = new QLineEdit("640", Panel2);
  Edit5->setObjectName("Edit5");
  // Files dropped on the size box are for the window (resize_open.cpp), not text for the box.
  Edit5->setAcceptDrops(false);
  TrackBar4 = new QSlider(Qt::Horizontal, Panel2);
  TrackBar4->setObjectName("TrackBar4");
  // Two positions, starting at 1, the end beside SlowLabel. A page step of 1 makes a click in the
  // groove move a full step.
  TrackBar4->setRange(0, 1);
  TrackBar4->setPageStep(1);
  TrackBar4->setValue(1);
  TrackBar4->setTickPosition(QSlider::TicksBelow);
  FastLabel = NamedLabel({}, "FastLabel", Panel2);
  SlowLabel = NamedLabel({}, "SlowLabel", Panel2);
  Button14 = new QPushButton(Panel2);
  Button14->setObjectName("Button14");
  QFont bold = Button14->font();
  bold.setBold(true);
  Button14->setFont(bold);
  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  // Hidden until something shows it; the range 0 to 100 reads as a percentage.
  ProgressBar1->setVisible(false);
  auto* grade = new QHBoxLayout;
  grade->addWidget(FastLabel);
  grade->addWidget(TrackBar4, 1);
  grade->addWidget(SlowLabel);
  controls->addWidget(NewSizeLabel);
  controls->addWidget(Edit5);
  controls->addSpacing(12);
  controls->addLayout(grade);
  controls->addSpacing(12);
  controls->addWidget(Button14);
  controls->addWidget(ProgressBar1);
  controls->addStretch();
  row->addWidget(Panel2);
  connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
  // Each keystroke refreshes the size panel, which reads only the focused file's header.
  connect(Edit5, &QLineEdit::textChanged, this, [this] { UpdateSizePanel(); });
  // Enter in the size box does what the button does.
  connect(Edit5, &QLineEdit::returnPressed, this, [this] { Button14Click(); });
  StopKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Starts disabled, so Esc does nothing until something enables the shortcut.
  StopKey->setEnabled(false);
  connect(StopKey, &QShortcut::activated, this, [this] { StopBatch(); });

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setCursor(Qt::PointingHandCursor);
  NoticePanel = NamedLabel({}, "NoticePanel", StatusBar1);
  NoticePanel->setFixedWidth(200);
  CreditPanel = NamedLabel(QString("v") + kVersion, "CreditPanel", StatusBar1);
  CreditPanel->setFixedWidth(50);
  StatusBar1->addWidget(NoticePanel);
  StatusBar1->addWidget(CreditPanel);
  // Permanent: a report in the status bar leaves it in view.
  SizePanel = NamedLabel("", "SizePanel", StatusBar1);
  StatusBar1->addPermanentWidget(SizePanel);
  FailedFilesButton = new QPushButton(StatusBar1);
  FailedFilesButton->setObjectName("FailedFilesButton");
  FailedFilesButton->setFlat(true);
  FailedFilesButton->setVisible(false);
  StatusBar1->addPermanentWidget(FailedFilesButton);
  connect(FailedFilesButton, &QPushButton::clicked, this, [this] { FailedFilesClick(); });
  setStatusBar(StatusBar1);
  // Clicks on the status bar and its two left labels share one handler. SizePanel and
  // FailedFilesButton are left out, and the button has its own.
  for (QWidget* part :
       {static_cast<QWidget*>(StatusBar1), static_cast<QWidget*>(NoticePanel), static_cast<QWidget*>(CreditPanel)})
    HookMouse(part, {.click = [this] { Image2Click(); }});

  Timer2 = new QTimer(this);
  // Not started here. Timer2Timer stops it on its first tick, so once started it fires once, about
  // 100 ms later.
  Timer2->setInterval(100);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

  BuildMainMenu2();
  BuildMainMenu1();
  BuildPages();
  BuildOptionsMenu();
  BuildToolsMenu();
  ConnectBrowser();
  UpdateUndoItem();
  ApplyWindowTexts();
}

}  // namespace velto

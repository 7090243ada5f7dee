// The interface languages in TForm1: loading a language's texts into the memos, copying the
// slots into their target controls and the window's own texts into theirs, the language menu's
// and the language box's handlers, and the help and about pages' links.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <utility>
#include <vector>

#include "app/jeziki.h"
#include "app/reg.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/links.h"
#include "app/ui/preview.h"
#include "app/ui/resize.h"
#include "app/ui/slika.h"

namespace velto {

// Fills the window's memos with the help and about texts of one language; the other controls keep
// their old texts until ApplyLanguage runs, which is why SwitchLanguage calls the two in that
// order.
void TForm1::LoadLanguage(int number) {
  // The help and about texts below are read from LanguageTexts only after this call, so they
  // belong to the language just loaded.
  velto::LoadLanguage(number);
  Memo3->setPlainText(QString::fromStdString(LanguageTexts.help));
  Memo2->setPlainText(QString::fromStdString(LanguageTexts.about));
}

// Rewrites every control's text from the numbered slots of the loaded language, then the window's
// own texts, so it can run again after each switch without leaving an old text behind.
void TForm1::ApplyLanguage() {
  // slot -> the controls that show its text
  const std::vector<std::pair<int, std::vector<QObject*>>> slotTargets = {
      {101, {Label21, Label11, Label31}},
      {102, {Label22, Label12, Label32}},
      {103, {Label2, Label1, Label5}},
      {104, {Button2, Button1, Button3, M2->menuAction()}},
      {105, {Label15, Label19}},
      {106, {Label16, Label20}},
      {110, {Button4, Button5, Button6, Button7, Button13, M3->menuAction()}},
      {111, {Button8, TabSheet10, M4->menuAction()}},
      {112, {Button10}},
      {120, {TabSheet3}},
      {121, {HotLabel1}},
      {122, {Label6}},
      {130, {TabSheet4, M9->menuAction(), M91}},
      {131, {GroupBox1}},
      {132, {Button11}},
      {133, {Button12}},
      {152, {TabSheet12}},
      {153, {TabSheet13}},
      {201, {P1}},
      {301, {Slikca, M13}},
      {401, {M1->menuAction()}},
      {411, {M11}},
      {412, {PreviewForm, M12}},
      {415, {M15->menuAction()}},
      {419, {M19}},
      {441, {M41}},
      {442, {M42}},
      {492, {M92}},
      {499, {M99}},
  };
  // One slot can feed several controls; slot 104, for instance, names three tab buttons and a menu
  // as well.
  for (const auto& [slot, targets] : slotTargets)
    for (QObject* target : targets) SetTargetText(target, QString::fromStdString(LanguageTexts[slot]));
  Radio2->setTitle(QString::fromStdString(LanguageTexts[111]) + "...");
  // Item 0 takes slot 441, item 1 slot 442 and item 2 slot 443, the same slots that also name M41
  // and M42.
  for (int item = 0; item < 3; ++item) Radio2->SetItemText(item, QString::fromStdString(LanguageTexts[441 + item]));
  // Centring comes after the texts are set, since it widens each label to the page control's
  // width.
  CentreOnPageControl(HotLabel1);
  CentreOnPageControl(Label6);
  Label3->setText("Velto Image Resizer " + QString::fromStdString(LanguageTexts[140]) + " " + VersionText);
  // The window's own texts come last, so where a control also has a window text, that text is the
  // one left showing.
  ApplyWindowTexts();
}

// Same scheme as ApplyLanguage, but the texts come from Text() and the ids of namespace text
// instead of the language's numbered slots.
void TForm1::ApplyWindowTexts() {
  using namespace text;
  const std::vector<std::pair<int, std::vector<QObject*>>> slotTargets = {
      {kFileMenu, {MM1->menuAction()}},
      {kPreviewItem, {MM12}},
      {kViewItem, {MM13}},
      {kRecentMenu, {MM15->menuAction()}},
      {kSpecialFolders, {SpecialFolders1->menuAction()}},
      {kMyPictures, {MyPictures1}},
      {kMyDocuments, {MyDocuments1}},
      {kRecentDocuments, {RecentFiles1}},
      {kDesktop, {Desktop1}},
      {kExit, {MM19}},
      {kHelpMenu, {MM9->menuAction()}},
      {kSiteItem, {MM92}},
      {kForumItem, {Onlineforum1}},
      {kAboutItem, {About1}},
      {kOptions, {Options1->menuAction(), OptionsPage}},
      {kNoEnlarge, {NoEnlarge1}},
      {kKeepGifAnimation, {KeepGifAnimation1}},
      {kAdaptiveGifPalette, {AdaptiveGifPalette1}},
      {kPhotoMetadata, {PhotoMetadata1}},
      {kKeepFileDate, {KeepFileDate1}},
      {kNewSize, {NewSizeLabel}},
      {kFast, {FastLabel}},
      {kSlow, {SlowLabel}},
      {kResize, {Button14}},
      {kNotice, {NoticePanel}},
      {kCreditLine, {Label4}},
      {kSaveMode, {Radio1}},
      {kQualityGroup, {QualityGroup}},
      {kKeepDateBox, {CheckBox1}},
      {kToolsMenu, {Tools1->menuAction()}},
      {kRotateMenu, {ToolRotate1->menuAction()}},
      {kRotateRight, {ToolRotateRight1}},
      {kRotateLeft, {ToolRotateLeft1}},
      {kRotateHalf, {ToolRotate1801}},
      {kJpegQualityItem, {ToolJpegQuality1}},
      {kGrayscaleItem, {ToolGrayscale1}},
      {kUndo, {Undo1}},
      {kOutputPlace, {OutputPlace1->menuAction()}},
      {kOutputSubfolder, {OutputSubfolder1}},
      {kOutputPrefix, {OutputPrefix1}},
      {kOutputReplace, {OutputReplace1}},
      {kFailedFiles, {FailedFilesButton}},
      {kOutputFormat, {OutputFormat1->menuAction()}},
      {kKeepFormat, {OutputFormat1->actions().front()}},
      {kStripLocation, {StripLocation1}},
      {kStripMetadata, {StripMetadata1}},
      {kNeverLarger, {NeverLarger1}},
      {kMaxBytesItem, {MaxBytes1}},
  };
  for (const auto& [slot, targets] : slotTargets)
    for (QObject* target : targets) SetTargetText(target, Text(slot));
  Panel1->setToolTip(Text(kBannerTip));
  for (QLineEdit* sizeBox : {Edit5, Edit1, Edit2, Edit3}) sizeBox->setToolTip(Text(kSizeFormsTip));
  // The three items take the consecutive ids kSaveWithPrefix, kSaveWithPrefix + 1 and
  // kSaveWithPrefix + 2.
  for (int item = 0; item < 3; ++item) Radio1->SetItemText(item, Text(kSaveWithPrefix + item));
  int boxLanguage = kLanguageBoxSlovak;
  // Items 1, 2, 3 and 7 get kLanguageBoxSlovak and the next three ids in turn: item 7 takes
  // kLanguageBoxSlovak + 3.
  for (int item : {1, 2, 3, 7}) ComboBox1->setItemText(item, Text(boxLanguage++));
  // With no item chosen, the editable box shows the prompt text instead of staying blank.
  if (ComboBox1->currentIndex() < 0) ComboBox1->setEditText(Text(kLanguageBox));
  Chinese1->setChecked(InterfaceLanguage() == kChinese);
  English1->setChecked(InterfaceLanguage() == kEnglish);
}

// The order of the checks matters: a page of PageControl1 is also a QWidget and would otherwise
// get a window title instead of its tab text. A target that matches none of the checks is left
// unchanged.
void TForm1::SetTargetText(QObject* target, const QString& text) {
  if (auto* page = qobject_cast<QWidget*>(target); page && PageControl1->indexOf(page) >= 0)
    PageControl1->setTabText(PageControl1->indexOf(page), text);
  else if (auto* item = qobject_cast<QAction*>(target))
    SetCaption(item, text);
  else if (auto* label = qobject_cast<QLabel*>(target))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(target))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(target))
    group->setTitle(text);
  else if (auto* window = qobject_cast<QWidget*>(target))
    window->setWindowTitle(text);
}

void TForm1::CentreOnPageControl(QLabel* label) {
  label->resize(PageControl1->width(), label->height());
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

// Stores the number under "jezik" only after the texts have been applied.
void TForm1::SwitchLanguage(int number) {
  LoadLanguage(number);
  ApplyLanguage();
  WriteRegInteger(SettingsKey, "jezik", number);
}

void TForm1::ComboBox1Change() {
  const int index = ComboBox1->currentIndex();
  // A negative index means no item is chosen, so there is nothing to switch to.
  if (index < 0) return;
  // Items reading "--" stand for languages that have no texts; choosing one shows an error, resets
  // the box and stores nothing.
  if (ComboBox1->itemText(index) == "--") {
    ShowError("The language is not supported! Please select another language from the list.");
    ComboBox1->setEditText("Set language");
    return;
  }
  // The item's index is passed on as the language number, so the box's order must match the
  // language numbering.
  SwitchLanguage(index);
}

void TForm1::M79Click() { OpenAddress(SiteAddress); }

void TForm1::Button11Click() { OpenAddress(kMakerOnlineHelp); }

// help.htm is looked for in the folder of the executable, not in the current folder.
void TForm1::Button12Click() { OpenLocalFile(QCoreApplication::applicationDirPath() + "/help.htm"); }

// The label turns red while it is pressed and is centred across the page control again.
void TForm1::HotLabel1MouseDown() {
  HotLabel1->setStyleSheet("color: red");
  CentreOnPageControl(HotLabel1);
}

// On release it goes back to navy and is centred again, the same way as on press.
void TForm1::HotLabel1MouseUp() {
  HotLabel1->setStyleSheet("color: navy");
  CentreOnPageControl(HotLabel1);
}

}  // namespace velto

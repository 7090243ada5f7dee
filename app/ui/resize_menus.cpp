// TForm1's menus: MainMenu2, which the window shows, with its options menu; MainMenu1, which it
// builds and never attaches; the file list's PopupMenu1; and the handlers that only turn a page
// of PageControl1.

#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTabWidget>

#include "app/jeziki.h"
#include "app/reg.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"
#include "app/messages.h"
#include "app/workers/OutputWriting.h"
#include "app/workers/koda.h"
#include "platform/core/StringUtils.h"
#include "platform/settings/XdgPaths.h"

namespace velto {

namespace {

// Makes an item owned by menu, names it, appends it and returns it for the caller to keep in a
// member. The handler is connected only when one is given, with menu as the connection's context,
// so the connection ends when the menu is destroyed. With no handler, as in CheckItem and the
// hidden conversions, triggering the item does nothing here.
QAction* Item(QMenu* menu, const QString& caption, const char* name, std::function<void()> handler = {}) {
  auto* item = new QAction(menu);
  SetCaption(item, caption);
  item->setObjectName(name);
  if (handler) QObject::connect(item, &QAction::triggered, menu, [handler = std::move(handler)] { handler(); });
  menu->addAction(item);
  return item;
}

// An item with a check mark that only its handler sets: Qt's own toggle on a click is undone
// before the handler runs.
QAction* CheckItem(QMenu* menu, const QString& caption, const char* name, std::function<void()> handler) {
  // No handler is passed to Item here. The only connection is the one below, so the handler runs
  // once per click.
  QAction* item = Item(menu, caption, name);
  item->setCheckable(true);
  // triggered brings the state Qt has just set, and setting its opposite puts the mark back as it
  // was. The handler therefore sees the old state and flips it itself. Example: an unmarked
  // NoEnlarge1 is clicked, so Qt marks it and sends true; this lambda clears it, then
  // NoEnlarge1Click marks it again and stores true. setChecked does not emit triggered, so this
  // does not loop.
  QObject::connect(item, &QAction::triggered, menu, [item, handler = std::move(handler)](bool checked) {
    item->setChecked(!checked);
    handler();
  });
  return item;
}

// Makes a menu owned by owner, with its caption on menuAction, but does not add it anywhere. Each
// caller adds it with addMenu or insertMenu itself.
QMenu* Submenu(QWidget* owner, const QString& caption, const char* name) {
  auto* menu = new QMenu(owner);
  SetCaption(menu->menuAction(), caption);
  menu->setObjectName(name);
  return menu;
}

}  // namespace

// Builds the bar the window shows and sets it as the window's menu bar. The options and tools
// menus are later inserted into this bar before MM9, so this must run before BuildOptionsMenu and
// BuildToolsMenu. Most captions are left empty here.
void TForm1::BuildMainMenu2() {
  MainMenu2 = new QMenuBar(this);
  MainMenu2->setObjectName("MainMenu2");
  setMenuBar(MainMenu2);
  // Each of the five recent-file items starts with the default recent folder as its caption.
  const QString home = QString::fromStdString(DefaultRecentFolder());

  MM1 = Submenu(MainMenu2, {}, "MM1");
  MainMenu2->addMenu(MM1);
  QMenu* file = MM1;
  // MM12 is checkable through CheckItem, so M12Click gets the mark as it was before the click and
  // sets it itself. M12 in MainMenu1 calls the same handler.
  MM12 = CheckItem(file, {}, "MM12", [this] { M12Click(); });
  MM13 = Item(file, {}, "MM13", [this] { M13Click(); });
  file->addSeparator();
  Undo1 = Item(file, {}, "Undo1", [this] { Undo1Click(); });
  // QKeySequence::Undo gives the platform's usual undo keys, so Undo1 can be reached from the
  // keyboard while the menu is closed.
  Undo1->setShortcut(QKeySequence::Undo);
  file->addSeparator();
  MM15 = Submenu(file, {}, "MM15");
  file->addMenu(MM15);
  // These five call the same Mo151Click to Mo155Click handlers as Mo151 to Mo155 of MainMenu1.
  M151 = Item(MM15, home, "M151", [this] { Mo151Click(); });
  M152 = Item(MM15, home, "M152", [this] { Mo152Click(); });
  M153 = Item(MM15, home, "M153", [this] { Mo153Click(); });
  M154 = Item(MM15, home, "M154", [this] { Mo154Click(); });
  M155 = Item(MM15, home, "M155", [this] { Mo155Click(); });
  SpecialFolders1 = Submenu(file, {}, "SpecialFolders1");
  file->addMenu(SpecialFolders1);
  // Unlike the recent-file items, the four special-folder handlers are run through Guarded.
  MyPictures1 = Item(SpecialFolders1, {}, "MyPictures1", [this] { Guarded([this] { MyPictures1Click(); }); });
  MyDocuments1 = Item(SpecialFolders1, {}, "MyDocuments1", [this] { Guarded([this] { MyDocuments1Click(); }); });
  RecentFiles1 = Item(SpecialFolders1, {}, "RecentFiles1", [this] { Guarded([this] { RecentFiles1Click(); }); });
  Desktop1 = Item(SpecialFolders1, {}, "Desktop1", [this] { Guarded([this] { Desktop1Click(); }); });
  file->addSeparator();
  MM19 = Item(file, {}, "MM19", [this] { M19Click(); });

  MM9 = Submenu(MainMenu2, {}, "MM9");
  MainMenu2->addMenu(MM9);
  QMenu* help = MM9;
  // M92 of MainMenu1 calls MM92Click too; the forum item calls M95Click.
  MM92 = Item(help, {}, "MM92", [this] { MM92Click(); });
  Onlineforum1 = Item(help, {}, "Onlineforum1", [this] { M95Click(); });
  help->addSeparator();
  About1 = Item(help, {}, "About1", [this] { About1Click(); });

  // PopupMenu1 is owned by the window but is not shown or attached here. Its only item, P1, has a
  // fixed Chinese caption and calls P1Click.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  P1 = Item(PopupMenu1, "刷新", "P1", [this] { P1Click(); });
}

namespace {

// The options menu's values in the settings store.
constexpr const char* kNoEnlargeValue = "noEnlarge";
constexpr const char* kKeepGifAnimationValue = "gifAnimation";
constexpr const char* kAdaptiveGifPaletteValue = "gifPalette";
constexpr const char* kPhotoMetadataValue = "photoMetadata";
constexpr const char* kKeepFileDateValue = "keepDate";
// Holds the Radio1 index. OutputPlaceClick writes it with WriteRegInteger, and the start-up read
// maps it through StoredOutputPlace.
constexpr const char* kOutputPlaceValue = "outputPlace";
// Output format, file-size ceiling, metadata and never larger.
constexpr const char* kOutputFormatValue = "outputFormat";
constexpr const char* kStripLocationValue = "stripLocation";
constexpr const char* kStripMetadataValue = "stripMetadata";
constexpr const char* kNeverLargerValue = "neverLarger";
// Holds the ceiling in the text form ByteSizeText writes, or an empty string for no ceiling. At
// start, ParseByteSize turns it back into bytes.
constexpr const char* kMaxBytesValue = "maxBytes";

// 输出格式's choices: the name --format knows each by, and its caption (the keep item's is a
// language text).
struct FormatChoice {
  // The name stored under outputFormat and kept in the item's data; ShowOutputFormat matches it
  // against outputFormat_.
  const char* format;
  // Null only for keep, whose item is made with an empty caption.
  const char* caption;
};
// The order here is the order of the items in OutputFormat1, with keep first.
constexpr FormatChoice kFormatChoices[] = {
    {"keep", nullptr}, {"jpeg", "JPEG"}, {"png", "PNG"},   {"webp", "WebP"},    {"gif", "GIF"},
    {"bmp", "BMP"},    {"heic", "HEIC"}, {"avif", "AVIF"}, {"jxl", "JPEG XL"}, {"tiff", "TIFF"},
};

// A stored format that is not among the choices stands for keep.
std::string StoredOutputFormat(const std::string& stored) {
  // The comparison is exact and case-sensitive. A stored webp comes back as webp, while WEBP or an
  // empty string gives keep, so the result is always one of these names.
  for (const FormatChoice& choice : kFormatChoices)
    if (stored == choice.format) return stored;
  return "keep";
}

// The Radio1 index a stored output place stands for: the subfolder unless 0 or 2 is stored.
int StoredOutputPlace(const std::string& stored) { return stored == "0" ? 0 : stored == "2" ? 2 : 1; }

}  // namespace

// Inserts Options1 before MM9, so BuildMainMenu2 must have run first. It also reads and sets
// Radio1 and CheckBox1, so the pages that create them must already be built. The stored settings
// are read into the marks and members once, and then the remaining marks are brought in line with
// them.
void TForm1::BuildOptionsMenu() {
  Options1 = Submenu(MainMenu2, {}, "Options1");
  MainMenu2->insertMenu(MM9->menuAction(), Options1);
  NoEnlarge1 = CheckItem(Options1, {}, "NoEnlarge1", [this] { NoEnlarge1Click(); });
  KeepGifAnimation1 = CheckItem(Options1, {}, "KeepGifAnimation1", [this] { KeepGifAnimation1Click(); });
  AdaptiveGifPalette1 = CheckItem(Options1, {}, "AdaptiveGifPalette1", [this] { AdaptiveGifPalette1Click(); });
  PhotoMetadata1 = CheckItem(Options1, {}, "PhotoMetadata1", [this] { PhotoMetadata1Click(); });
  KeepFileDate1 = CheckItem(Options1, {}, "KeepFileDate1", [this] { KeepFileDate1Click(); });
  OutputPlace1 = Submenu(Options1, {}, "OutputPlace1");
  Options1->addMenu(OutputPlace1);
  // The argument is the Radio1 index each item stands for: 1 for the subfolder, 0 for the prefix,
  // 2 for replace.
  OutputSubfolder1 = CheckItem(OutputPlace1, {}, "OutputSubfolder1", [this] { OutputPlaceClick(1); });
  OutputPrefix1 = CheckItem(OutputPlace1, {}, "OutputPrefix1", [this] { OutputPlaceClick(0); });
  OutputReplace1 = CheckItem(OutputPlace1, {}, "OutputReplace1", [this] { OutputPlaceClick(2); });
  // Radio1 can be set elsewhere too: the marks show it whenever the menu opens.
  connect(OutputPlace1, &QMenu::aboutToShow, this, [this] { ShowOutputPlace(); });
  // Output format, file-size ceiling, metadata and never larger.
  OutputFormat1 = Submenu(Options1, {}, "OutputFormat1");
  Options1->addMenu(OutputFormat1);
  // Makes one checkable item per choice. Item is given an empty name, so each item is named
  // afterwards from its format, for example OutputFormat_webp. Each item also keeps its format in
  // its data.
  for (const FormatChoice& choice : kFormatChoices) {
    const QString format = choice.format;
    // format is a local of this pass of the loop, so it is captured by value.
    QAction* item = CheckItem(OutputFormat1, choice.caption ? QString(choice.caption) : QString(), "",
                              [this, format] { OutputFormatClick(format); });
    item->setObjectName("OutputFormat_" + format);
    item->setData(format);
  }
  StripLocation1 = CheckItem(Options1, {}, "StripLocation1", [this] { StripLocation1Click(); });
  StripMetadata1 = CheckItem(Options1, {}, "StripMetadata1", [this] { StripMetadata1Click(); });
  NeverLarger1 = CheckItem(Options1, {}, "NeverLarger1", [this] { NeverLarger1Click(); });
  MaxBytes1 = CheckItem(Options1, {}, "MaxBytes1", [this] { MaxBytes1Click(); });
  Options1->addSeparator();
  // Named in both languages, so that whoever cannot read the one finds the other.
  Language1 = Submenu(Options1, "Language / 语言", "Language1");
  Options1->addMenu(Language1);
  // Both run SwitchLanguage through Guarded with their language constant. By then, CheckItem has
  // already put the clicked item's mark back as it was.
  Chinese1 = CheckItem(Language1, "中文", "Chinese1", [this] { Guarded([this] { SwitchLanguage(kChinese); }); });
  English1 = CheckItem(Language1, "English", "English1", [this] { Guarded([this] { SwitchLanguage(kEnglish); }); });

  // The stored switches, read once at start; a store that cannot be read leaves the defaults.
  Guarded([this] {
    // Each switch falls back to the given default when no value is stored. All switches default to
    // off except photo metadata, which starts on.
    NoEnlarge1->setChecked(ReadRegSwitch(SettingsKey, kNoEnlargeValue, false));
    KeepGifAnimation1->setChecked(ReadRegSwitch(SettingsKey, kKeepGifAnimationValue, false));
    AdaptiveGifPalette1->setChecked(ReadRegSwitch(SettingsKey, kAdaptiveGifPaletteValue, false));
    PhotoMetadata1->setChecked(ReadRegSwitch(SettingsKey, kPhotoMetadataValue, true));
    // The keep-date switch goes to CheckBox1, not to KeepFileDate1; KeepFileDate1 copies the box
    // further down.
    CheckBox1->setChecked(ReadRegSwitch(SettingsKey, kKeepFileDateValue, false));
    // When no place is stored, the read gives the empty string and so index 1, the subfolder.
    Radio1->SetItemIndex(StoredOutputPlace(ReadRegString(SettingsKey, kOutputPlaceValue, "")));
    outputFormat_ = StoredOutputFormat(ReadRegString(SettingsKey, kOutputFormatValue, "keep"));
    StripLocation1->setChecked(ReadRegSwitch(SettingsKey, kStripLocationValue, false));
    StripMetadata1->setChecked(ReadRegSwitch(SettingsKey, kStripMetadataValue, false));
    NeverLarger1->setChecked(ReadRegSwitch(SettingsKey, kNeverLargerValue, false));
    // A missing, empty or unparsable ceiling becomes 0, which means no ceiling.
    maxBytes_ = ParseByteSize(ReadRegString(SettingsKey, kMaxBytesValue, "")).value_or(0);
  });
  // The place, format and ceiling marks come from Radio1, outputFormat_ and maxBytes_ rather than
  // from the store. They therefore show whatever those hold after the block above.
  ShowOutputPlace();
  ShowOutputFormat();
  // The ceiling item is marked only when a ceiling is set; for example, maxBytes_ of 0 leaves it
  // clear.
  MaxBytes1->setChecked(maxBytes_ != 0);
  // Passes the stored photo-metadata switch on, as PhotoMetadata1Click does for each later change.
  SetHonourPhotoMetadata(PhotoMetadata1->isChecked());
  KeepFileDate1->setChecked(CheckBox1->isChecked());
  // This is connected only after CheckBox1 was set from the store. Otherwise setting the box at
  // start would run CheckBox1Click and write the value straight back. From here on, a change made
  // through the box or through KeepFileDate1 reaches the store.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { Guarded([this] { CheckBox1Click(); }); });
}

// Inserts Tools1 before MM9 as well. The conversion and grayscale items call the same Button4Click
// to Button7Click and Button13Click handlers as the command pages' buttons.
void TForm1::BuildToolsMenu() {
  Tools1 = Submenu(MainMenu2, {}, "Tools1");
  MainMenu2->insertMenu(MM9->menuAction(), Tools1);
  ToolGifToJpg1 = Item(Tools1, "GIF -> JPG", "ToolGifToJpg1", [this] { Button4Click(); });
  ToolJpgToGif1 = Item(Tools1, "JPG -> GIF", "ToolJpgToGif1", [this] { Button5Click(); });
  ToolBmpToJpg1 = Item(Tools1, "BMP -> JPG", "ToolBmpToJpg1", [this] { Button6Click(); });
  ToolBmpToGif1 = Item(Tools1, "BMP -> GIF", "ToolBmpToGif1", [this] { Button7Click(); });
  Tools1->addSeparator();
  ToolRotate1 = Submenu(Tools1, {}, "ToolRotate1");
  Tools1->addMenu(ToolRotate1);
  // 0, 1 and 2 are Radio2's items in order: right, left and upside down.
  ToolRotateRight1 = Item(ToolRotate1, {}, "ToolRotateRight1", [this] { ToolRotateClick(0); });
  ToolRotateLeft1 = Item(ToolRotate1, {}, "ToolRotateLeft1", [this] { ToolRotateClick(1); });
  ToolRotate1801 = Item(ToolRotate1, {}, "ToolRotate1801", [this] { ToolRotateClick(2); });
  ToolJpegQuality1 = Item(Tools1, {}, "ToolJpegQuality1", [this] { ToolJpegQuality1Click(); });
  ToolGrayscale1 = Item(Tools1, {}, "ToolGrayscale1", [this] { Button13Click(); });
}

// Picks the direction in Radio2, then runs Button8Click, the rotate page button's handler. The
// effect is as if that radio item had been chosen and the button pressed.
void TForm1::ToolRotateClick(int direction) {
  Radio2->SetItemIndex(direction);
  Button8Click();
}

void TForm1::ToolJpegQuality1Click() {
  bool chosen = false;
  // The title is the item's text without its three dots. The dialog starts at TrackBar7's value
  // and allows 0 to 100 in steps of 1.
  const int quality = QInputDialog::getInt(this, Text(text::kJpegQualityItem).remove("..."),
                                           Text(text::kJpegQualityAsk), TrackBar7->value(), 0, 100, 1, &chosen);
  // If the dialog is cancelled, the slider is left as it was and Button10Click does not run.
  if (!chosen) return;
  // When the value changes, setValue runs TrackBar7Change through valueChanged, so the tooltip
  // shows the new quality before Button10Click, the quality page's button handler, runs.
  TrackBar7->setValue(quality);
  Button10Click();
}

void TForm1::NoEnlarge1Click() {
  // CheckItem has already put the mark back, so this flip is the one that counts. The flipped
  // state is then stored and the size panel updated.
  NoEnlarge1->setChecked(!NoEnlarge1->isChecked());
  WriteRegSwitch(SettingsKey, kNoEnlargeValue, NoEnlarge1->isChecked());
  UpdateSizePanel();
}

void TForm1::KeepGifAnimation1Click() {
  KeepGifAnimation1->setChecked(!KeepGifAnimation1->isChecked());
  WriteRegSwitch(SettingsKey, kKeepGifAnimationValue, KeepGifAnimation1->isChecked());
}

void TForm1::AdaptiveGifPalette1Click() {
  AdaptiveGifPalette1->setChecked(!AdaptiveGifPalette1->isChecked());
  WriteRegSwitch(SettingsKey, kAdaptiveGifPaletteValue, AdaptiveGifPalette1->isChecked());
}

// Off, photos are taken as velto-resize --exact takes them.
void TForm1::PhotoMetadata1Click() {
  // The new state reaches SetHonourPhotoMetadata before it is stored and before UpdateSizePanel
  // runs.
  PhotoMetadata1->setChecked(!PhotoMetadata1->isChecked());
  SetHonourPhotoMetadata(PhotoMetadata1->isChecked());
  WriteRegSwitch(SettingsKey, kPhotoMetadataValue, PhotoMetadata1->isChecked());
  UpdateSizePanel();
}

// Only turns CheckBox1 over. Its toggled connection then runs CheckBox1Click, which marks this
// item and stores the value, so the box and the menu share one path.
void TForm1::KeepFileDate1Click() { CheckBox1->setChecked(!CheckBox1->isChecked()); }

// Reached through CheckBox1's toggled signal, whether the box itself or KeepFileDate1 changed it.
void TForm1::CheckBox1Click() {
  KeepFileDate1->setChecked(CheckBox1->isChecked());
  WriteRegSwitch(SettingsKey, kKeepFileDateValue, CheckBox1->isChecked());
}

void TForm1::OutputPlaceClick(int mode) {
  // Radio1 is set before ShowOutputPlace reads it, and the mode is then stored as an integer.
  Radio1->SetItemIndex(mode);
  ShowOutputPlace();
  WriteRegInteger(SettingsKey, kOutputPlaceValue, mode);
}

void TForm1::ShowOutputPlace() {
  // An index of 0, 1 or 2 gives exactly one mark; any other index leaves all three clear.
  OutputSubfolder1->setChecked(Radio1->ItemIndex() == 1);
  OutputPrefix1->setChecked(Radio1->ItemIndex() == 0);
  OutputReplace1->setChecked(Radio1->ItemIndex() == 2);
}

void TForm1::OutputFormatClick(const QString& format) {
  outputFormat_ = format.toStdString();
  ShowOutputFormat();
  WriteRegString(SettingsKey, kOutputFormatValue, outputFormat_);
}

void TForm1::ShowOutputFormat() {
  // Marks the item whose data equals outputFormat_ and clears the rest. outputFormat_ only ever
  // comes from StoredOutputFormat or from an item's own format, and the ten formats differ, so one
  // item ends up marked.
  for (QAction* item : OutputFormat1->actions()) item->setChecked(item->data().toString().toStdString() == outputFormat_);
}

namespace {

// Turns a switch of the menu over and stores it.
void TurnOverStored(QAction* item, const char* value) {
  // Makes the same flip as the other switches after CheckItem has put the mark back. Unlike
  // NoEnlarge1Click, it does not update the size panel.
  item->setChecked(!item->isChecked());
  WriteRegSwitch(SettingsKey, value, item->isChecked());
}

}  // namespace

void TForm1::StripLocation1Click() { TurnOverStored(StripLocation1, kStripLocationValue); }
void TForm1::StripMetadata1Click() { TurnOverStored(StripMetadata1, kStripMetadataValue); }
void TForm1::NeverLarger1Click() { TurnOverStored(NeverLarger1, kNeverLargerValue); }

// Asks for a ceiling, prefilled with the current one in ByteSizeText's form, or empty when there
// is none. The title is the item's text without its ellipsis.
void TForm1::MaxBytes1Click() {
  bool chosen = false;
  const QString text = QInputDialog::getText(this, Text(text::kMaxBytesItem).remove("…"), Text(text::kMaxBytesAsk),
                                             QLineEdit::Normal,
                                             maxBytes_ ? QString::fromStdString(ByteSizeText(maxBytes_)) : QString(),
                                             &chosen)
                           .trimmed();
  // If the dialog is cancelled, maxBytes_ and the store stay as they were, and the mark CheckItem
  // put back still matches them.
  if (!chosen) return;
  // An empty answer clears the ceiling as 0; anything else must parse. For example, pressing OK on
  // an empty box unmarks the item and stores an empty string.
  const std::optional<uint64_t> bytes = text.isEmpty() ? std::optional<uint64_t>(0) : ParseByteSize(text.toStdString());
  // Text that does not parse shows an error naming it and changes nothing.
  if (!bytes) return ShowError(QString::fromStdString(Format(appmsg::kBadByteSize, text.toStdString())));
  maxBytes_ = *bytes;
  MaxBytes1->setChecked(maxBytes_ != 0);
  // The value is written in ByteSizeText's form so that the start-up read parses it back into the
  // same size.
  WriteRegString(SettingsKey, kMaxBytesValue, maxBytes_ ? ByteSizeText(maxBytes_) : std::string());
}

// Builds a second bar with no parent, owned through a unique_ptr; nothing here makes it the
// window's bar. Most of its items reuse MainMenu2's handlers or the page handlers at the end of
// this file.
void TForm1::BuildMainMenu1() {
  MainMenu1 = std::make_unique<QMenuBar>();
  MainMenu1->setObjectName("MainMenu1");
  QMenuBar* bar = MainMenu1.get();
  const QString home = QString::fromStdString(DefaultRecentFolder());

  M1 = Submenu(bar, "文件", "M1");
  bar->addMenu(M1);
  M12 = CheckItem(M1, "预览图像", "M12", [this] { M12Click(); });
  M13 = Item(M1, "查看图像", "M13", [this] { M13Click(); });
  M11 = Item(M1, "设置语言", "M11", [this] { M11Click(); });
  M15 = Submenu(M1, "近期文件", "M15");
  M1->addMenu(M15);
  Mo151 = Item(M15, home, "Mo151", [this] { Mo151Click(); });
  Mo152 = Item(M15, home, "Mo152", [this] { Mo152Click(); });
  Mo153 = Item(M15, home, "Mo153", [this] { Mo153Click(); });
  Mo154 = Item(M15, home, "Mo154", [this] { Mo154Click(); });
  Mo155 = Item(M15, home, "Mo155", [this] { Mo155Click(); });
  M19 = Item(M1, "退出", "M19", [this] { M19Click(); });

  M2 = Submenu(bar, "调整", "M2");
  bar->addMenu(M2);
  M21 = Item(M2, "JPG", "M21", [this] { M21Click(); });
  M22 = Item(M2, "BMP", "M22", [this] { M22Click(); });
  M23 = Item(M2, "GIF", "M23", [this] { M23Click(); });

  M3 = Submenu(bar, "转换", "M3");
  bar->addMenu(M3);
  M38 = Item(M3, "GIF -> JPG", "M38", [this] { M38Click(); });
  M35 = Item(M3, "JPG -> GIF", "M35", [this] { M35Click(); });
  M31 = Item(M3, "BMP -> JPG", "M31", [this] { M31Click(); });
  M32 = Item(M3, "BMP -> GIF", "M32", [this] { M32Click(); });
  // Conversions the menu names but the program does not offer: hidden and bound to nothing.
  for (const char* caption : {"BMP -> PNG", "JPG -> BMP", "JPG -> PNG", "GIF -> BMP", "GIF -> PNG", "PNG -> BMP",
                              "PNG -> JPG", "PNG -> GIF", ""})
    Item(M3, caption, "")->setVisible(false);

  M4 = Submenu(bar, "旋转", "M4");
  // addMenu returns M4's menu action, and hiding that action keeps M4 and its two items out of the
  // bar.
  bar->addMenu(M4)->setVisible(false);
  M41 = Item(M4, "向右90度", "M41", [this] { M41Click(); });
  M42 = Item(M4, "向左90度", "M42", [this] { M42Click(); });

  // M7 is added at this point, so the language menu sits between M4 and M9.
  BuildLanguageMenu();

  M9 = Submenu(bar, "帮助", "M9");
  bar->addMenu(M9);
  M91 = Item(M9, "帮助", "M91", [this] { M91Click(); });
  M92 = Item(M9, "到网上检查更新", "M92", [this] { MM92Click(); });
  M99 = Item(M9, "关于...", "M99", [this] { M99Click(); });
}

// Fills M7 from a table, where each entry makes one item whose handler is a TForm1 member
// function. An entry with no caption makes a separator. Consecutive entries that name the same
// submenu share one submenu.
void TForm1::BuildLanguageMenu() {
  using Handler = void (TForm1::*)();
  struct LanguageItem {
    const char* submenu;  // the submenu that holds the item, or null for the menu itself
    const char* caption;
    const char* name;
    // A member function pointer, called on this when the item is triggered.
    Handler handler;
  };
  // caption names the language in Chinese; languages with several tables are numbered
  static const LanguageItem kItems[] = {
      {nullptr, "斯洛文尼亚语", "M71", &TForm1::M71Click},
      {nullptr, "简体中文", "M72", &TForm1::M72Click},
      {nullptr, nullptr, nullptr, nullptr},  // separator
      {"捷克语", "捷克语 1", "Czech1", &TForm1::Czech1Click},
      {"捷克语", "捷克语 2", "Language61", &TForm1::Language61Click},
      {nullptr, "加泰罗尼亚语", "Catalan1", &TForm1::Catalan1Click},
      {nullptr, "南非荷兰语", "Language38", &TForm1::Language38Click},
      {nullptr, "繁体中文", "Chinesetraditional1", &TForm1::Chinesetraditional1Click},
      {nullptr, "丹麦语", "Language46", &TForm1::Language46Click},
      {"荷兰语", "荷兰语 1", "Dutch1", &TForm1::Dutch1Click},
      {"荷兰语", "荷兰语 2", "Language49", &TForm1::Language49Click},
      {nullptr, "芬兰语", "Finnish1", &TForm1::Finnish1Click},
      {"法语", "法语 1", "French3", &TForm1::French3Click},
      {"法语", "法语 2", "French1", &TForm1::French1Click},
      {"法语", "法语 3", "French2", &TForm1::French2Click},
      {"德语", "德语 1", "Language19", &TForm1::Language19Click},
      {"德语", "德语 2", "Language24", &TForm1::Language24Click},
      {"德语", "德语 3", "German2", &TForm1::German2Click},
      {nullptr, "希伯来语", "Language58", &TForm1::Language58Click},
      {nullptr, "匈牙利语", "Hungarian1", &TForm1::Hungarian1Click},
      {"意大利语", "意大利语 1", "Language30", &TForm1::Language30Click},
      {"意大利语", "意大利语 2", "Language21", &TForm1::Language21Click},
      {"意大利语", "意大利语 3", "Language53", &TForm1::Language53Click},
      {nullptr, "立陶宛语", "Language22", &TForm1::Language22Click},
      {nullptr, "挪威语", "Norwegian1", &TForm1::Norwegian1Click},
      {nullptr, "波兰语", "Polish1", &TForm1::Polish1Click},
      {nullptr, "葡萄牙语", "Portuguese1", &TForm1::Portuguese1Click},
      {nullptr, "塞尔维亚语", "Language29", &TForm1::Language29Click},
      {nullptr, "斯洛伐克语", "Slovak1", &TForm1::Slovak1Click},
      {nullptr, "西班牙语", "Spanish1", &TForm1::Spanish1Click},
      {nullptr, "瑞典语", "Language28", &TForm1::Language28Click},
      {"土耳其语系", "土耳其语 1", "Language23", &TForm1::Language23Click},
      {"土耳其语系", "土耳其语 2", "Language40", &TForm1::Language40Click},
      {nullptr, nullptr, nullptr, nullptr},  // separator
  };

  M7 = Submenu(MainMenu1.get(), "语言", "M7");
  MainMenu1->addMenu(M7);
  QMenu* submenu = nullptr;
  for (const LanguageItem& entry : kItems) {
    if (!entry.caption) {
      M7->addSeparator();
      submenu = nullptr;
      continue;
    }
    QMenu* holder = M7;
    if (entry.submenu) {
      // A new submenu is made when none is open or the open one's title differs from the entry's
      // submenu. For example, the three French entries share one submenu. An entry without a
      // submenu, or a separator, closes the run.
      if (!submenu || submenu->title() != entry.submenu) {
        submenu = Submenu(M7, entry.submenu, "");
        M7->addMenu(submenu);
      }
      holder = submenu;
    } else {
      submenu = nullptr;
    }
    const Handler handler = entry.handler;
    // The member pointer is captured by value and called on this inside Guarded.
    Item(holder, entry.caption, entry.name, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  }
  // M79 comes after the table's final separator, so it is the last item in M7.
  M79 = Item(M7, "在线添加你的语言", "M79", [this] { M79Click(); });
}

// The indices follow the order in which BuildPages adds the pages: 0 JPG, 1 GIF, 2 BMP, 3 about, 4
// help, 5 to 8 the four conversions, 9 rotate, 10 JPEG quality. So M22 opens page 2 and M23 opens
// page 1.
void TForm1::M21Click() { PageControl1->setCurrentIndex(0); }
void TForm1::M22Click() { PageControl1->setCurrentIndex(2); }
void TForm1::M23Click() { PageControl1->setCurrentIndex(1); }
// M11 and M99 both open page 3, the about page, which also holds the ComboBox1 language chooser.
void TForm1::M11Click() { PageControl1->setCurrentIndex(3); }
void TForm1::M99Click() { PageControl1->setCurrentIndex(3); }
void TForm1::M91Click() { PageControl1->setCurrentIndex(4); }
void TForm1::M38Click() { PageControl1->setCurrentIndex(5); }
void TForm1::M35Click() { PageControl1->setCurrentIndex(6); }
void TForm1::M31Click() { PageControl1->setCurrentIndex(7); }
void TForm1::M32Click() { PageControl1->setCurrentIndex(8); }
void TForm1::M41Click() { PageControl1->setCurrentIndex(9); }
void TForm1::M42Click() { PageControl1->setCurrentIndex(10); }

}  // namespace velto

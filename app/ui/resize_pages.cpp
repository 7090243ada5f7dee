// PageControl1, the page control that the window creates hidden and never shows, with its
// thirteen pages in order. Its controls hold the settings the batch commands read, and their
// handlers are reached through the menus of MainMenu1 or called directly.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <array>

#include "app/ui/MouseHooks.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/links.h"
#include "app/ui/resize.h"

namespace velto {

namespace {

// Makes a Widget from args followed by page as its parent. Widget therefore needs a constructor
// taking those arguments and then a parent, as QLabel(text, parent) and QSlider(orientation,
// parent) do. Geometry is fixed in pixels within the parent, and no layout is used.
template <typename Widget, typename... Args>
Widget* Place(QWidget* page, const char* name, QRect geometry, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., page);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

// addTab appends, so a page's index is the number of pages added before it. The menus' page
// handlers depend on that order.
QWidget* AddPage(QTabWidget* pages, const QString& caption, const char* name) {
  auto* page = new QWidget(pages);
  page->setObjectName(name);
  pages->addTab(page, caption);
  return page;
}

// The page is the connection's context, so the handler's connection ends when the page is
// destroyed.
QPushButton* CommandButton(QWidget* page, const char* name, const QString& caption, QRect geometry,
                           std::function<void()> handler) {
  auto* button = Place<QPushButton>(page, name, geometry, caption);
  QObject::connect(button, &QPushButton::clicked, page, [handler = std::move(handler)] { handler(); });
  return button;
}

// Read-only, with a vertical scroll bar always shown. Memo1 is made with Place instead, so it is
// read-only but keeps the default scroll bar policy.
QPlainTextEdit* Memo(QWidget* parent, const char* name, QRect geometry) {
  auto* memo = Place<QPlainTextEdit>(parent, name, geometry);
  memo->setReadOnly(true);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}

// The range is set before the value, so a position such as 100 is not first clamped by QSlider's
// default range of 0 to 99. Ticks are drawn on both sides.
QSlider* Slider(QWidget* page, const char* name, QRect geometry, Qt::Orientation orientation, int maximum,
                int position) {
  auto* slider = Place<QSlider>(page, name, geometry, orientation);
  slider->setRange(0, maximum);
  slider->setValue(position);
  slider->setTickPosition(QSlider::TicksBothSides);
  return slider;
}

// A format's resize page: size box, grade slider between its two labels, resize button. Object
// names in that order.
struct ResizePage {
  QWidget* page;
  QLabel* sizeLabel;
  QLineEdit* size;
  QLabel* normalLabel;
  QSlider* grade;
  QLabel* betterLabel;
  QPushButton* button;
};

// names gives, in order, the size label, size box, normal label, slider, better label and button.
// Each page starts with 200 in the size box and the slider on the better grade.
ResizePage AddResizePage(QTabWidget* pages, const QString& caption, const char* pageName,
                         const std::array<const char*, 6>& names, const QString& betterCaption,
                         std::function<void()> handler) {
  ResizePage p;
  p.page = AddPage(pages, caption, pageName);
  p.sizeLabel = Place<QLabel>(p.page, names[0], QRect(16, 20, 40, 16), "像素:");
  p.size = Place<QLineEdit>(p.page, names[1], QRect(60, 16, 60, 22), "200");
  // Qt's vertical slider has its maximum at the top: position 1, the better grade, is named there.
  p.normalLabel = Place<QLabel>(p.page, names[2], QRect(60, 92, 220, 16), "普通品质");
  // Range 0 to 1 with 1 selected, so the slider only chooses between the two grades.
  p.grade = Slider(p.page, names[3], QRect(16, 48, 36, 64), Qt::Vertical, 1, 1);
  p.betterLabel = Place<QLabel>(p.page, names[4], QRect(60, 52, 220, 16), betterCaption);
  p.button = CommandButton(p.page, names[5], "调整", QRect(16, 128, 80, 26), std::move(handler));
  return p;
}

}  // namespace

// The order of the three build calls fixes the page indices that the menu handlers use, so that
// order must not change without updating them. GroupBox2 must already exist. The page control is
// hidden, and its first page, JPG, is made current.
void TForm1::BuildPages() {
  PageControl1 = new QTabWidget(GroupBox2);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(8, 16, 441, 300);
  PageControl1->setVisible(false);
  BuildResizePages();
  BuildAboutAndHelpPages();
  BuildCommandPages();
  PageControl1->setCurrentIndex(0);
}

void TForm1::BuildResizePages() {
  const ResizePage jpg =
      AddResizePage(PageControl1, "JPG", "JpgPage", {"Label2", "Edit2", "Label21", "TrackBar2", "Label22", "Button2"},
                    "更好质量", [this] { Button2Click(); });
  // The comma operator lets one statement copy several of the page's widgets into members.
  JpgPage = jpg.page, Label2 = jpg.sizeLabel, Edit2 = jpg.size, Label21 = jpg.normalLabel, TrackBar2 = jpg.grade;
  Label22 = jpg.betterLabel, Button2 = jpg.button;
  // The filter of the quality grade; nothing shows or moves it.
  TrackBar9 = Slider(JpgPage, "TrackBar9", QRect(300, 48, 120, 30), Qt::Horizontal, 6, 5);
  TrackBar9->setVisible(false);

  const ResizePage gif =
      AddResizePage(PageControl1, "GIF", "GifPage", {"Label1", "Edit1", "Label11", "TrackBar1", "Label12", "Button1"},
                    "更好质量，但是非常慢", [this] { Button1Click(); });
  GifPage = gif.page, Label1 = gif.sizeLabel, Edit1 = gif.size, Label11 = gif.normalLabel, TrackBar1 = gif.grade;
  Label12 = gif.betterLabel, Button1 = gif.button;

  const ResizePage bmp =
      AddResizePage(PageControl1, "BMP", "BmpPage", {"Label5", "Edit3", "Label31", "TrackBar3", "Label32", "Button3"},
                    "更好质量，但是非常慢", [this] { Button3Click(); });
  BmpPage = bmp.page, Label5 = bmp.sizeLabel, Edit3 = bmp.size, Label31 = bmp.normalLabel, TrackBar3 = bmp.grade;
  Label32 = bmp.betterLabel, Button3 = bmp.button;
}

void TForm1::BuildAboutAndHelpPages() {
  TabSheet3 = AddPage(PageControl1, "关于 Zorvy Image Resizer", "TabSheet3");
  Label3 = Place<QLabel>(TabSheet3, "Label3", QRect(8, 8, 420, 20), "Velto Image Resizer");
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  Label4 = Place<QLabel>(TabSheet3, "Label4", QRect(8, 30, 420, 16));
  Memo1 = Place<QPlainTextEdit>(TabSheet3, "Memo1", QRect(8, 50, 420, 40));
  Memo1->setReadOnly(true);
  // Two display constants, one per line.
  Memo1->setPlainText(QString(kMakerSiteForDisplay) + "\n" + kMakerForumForDisplay);
  HotLabel1 = Place<QLabel>(TabSheet3, "HotLabel1", QRect(8, 96, 420, 16), "点击这里到网上检查更新!");
  HotLabel1->setCursor(Qt::PointingHandCursor);
  HotLabel1->setStyleSheet("color: navy");
  // Press, release and click each go to their own handler; the mouse button argument is ignored.
  HookMouse(HotLabel1, {.down = [this](Qt::MouseButton) { HotLabel1MouseDown(); },
                        .up = [this](Qt::MouseButton) { HotLabel1MouseUp(); },
                        .click = [this] { HotLabel1Click(); }});
  Label6 = Place<QLabel>(TabSheet3, "Label6", QRect(8, 114, 420, 16), "(仅在英语)");
  Memo2 = Memo(TabSheet3, "Memo2", QRect(8, 134, 420, 100));
  ComboBox1 = Place<QComboBox>(TabSheet3, "ComboBox1", QRect(8, 242, 160, 22));
  ComboBox1->setEditable(true);
  // Named in the interface language by ApplyWindowTexts; an item "--" is no language.
  ComboBox1->addItems({"--", "", "", "", "--", "--", "--", ""});
  // An index of -1 leaves no item chosen, so the box starts empty rather than on --.
  ComboBox1->setCurrentIndex(-1);
  // Text typed into the box chooses nothing; only picking an item switches the language.
  connect(ComboBox1, &QComboBox::activated, this, [this] { Guarded([this] { ComboBox1Change(); }); });

  TabSheet4 = AddPage(PageControl1, "帮助", "TabSheet4");
  GroupBox1 = Place<QGroupBox>(TabSheet4, "GroupBox1", QRect(8, 8, 420, 220), "如何使用 Zorvy Image Resizer?");
  Memo3 = Memo(GroupBox1, "Memo3", QRect(8, 20, 404, 192));
  Button12 = CommandButton(TabSheet4, "Button12", "更多帮助", QRect(8, 236, 100, 26), [this] { Button12Click(); });
  Button11 = CommandButton(TabSheet4, "Button11", "联机帮助", QRect(116, 236, 100, 26), [this] { Button11Click(); });
}

void TForm1::BuildCommandPages() {
  // One geometry shared by the buttons of the four conversion pages and the grayscale page.
  const QRect button(16, 16, 80, 26);
  GifToJpgPage = AddPage(PageControl1, "GIF -> JPG", "GifToJpgPage");
  Button4 = CommandButton(GifToJpgPage, "Button4", "转换", button, [this] { Button4Click(); });
  JpgToGifPage = AddPage(PageControl1, "JPG -> GIF", "JpgToGifPage");
  Button5 = CommandButton(JpgToGifPage, "Button5", "转换", button, [this] { Button5Click(); });
  BmpToJpgPage = AddPage(PageControl1, "BMP -> JPG", "BmpToJpgPage");
  Button6 = CommandButton(BmpToJpgPage, "Button6", "转换", button, [this] { Button6Click(); });
  BmpToGifPage = AddPage(PageControl1, "BMP -> GIF", "BmpToGifPage");
  Button7 = CommandButton(BmpToGifPage, "Button7", "转换", button, [this] { Button7Click(); });

  TabSheet10 = AddPage(PageControl1, "旋转", "TabSheet10");
  // The items are in the order that ToolRotateClick's directions count them: 0 right, 1 left, 2
  // upside down. Item 0 is chosen at start.
  Radio2 = new TRadioGroup("旋转", {"向右90度", "向左90度", "颠倒(180度) "}, TabSheet10);
  Radio2->setObjectName("Radio2");
  Radio2->setGeometry(16, 16, 200, 110);
  Radio2->SetItemIndex(0);
  Button8 = CommandButton(TabSheet10, "Button8", "旋转", QRect(16, 136, 80, 26), [this] { Button8Click(); });

  TabSheet12 = AddPage(PageControl1, "JPEG 质量", "TabSheet12");
  // Qt's vertical slider has its maximum at the top: the high-quality label goes there.
  Label16 = Place<QLabel>(TabSheet12, "Label16", QRect(60, 16, 120, 16), "高JPG质量");
  // Range 0 to 100, starting at 85, with ticks every 10. The tooltip is set by hand because
  // valueChanged is only connected below, after the start value was set.
  TrackBar7 = Slider(TabSheet12, "TrackBar7", QRect(16, 12, 36, 200), Qt::Vertical, 100, 85);
  TrackBar7->setTickInterval(10);
  TrackBar7->setToolTip("85");
  connect(TrackBar7, &QSlider::valueChanged, this, [this] { TrackBar7Change(); });
  Label15 = Place<QLabel>(TabSheet12, "Label15", QRect(60, 192, 120, 16), "低JPG质量");
  Button10 = CommandButton(TabSheet12, "Button10", "更改", QRect(200, 100, 80, 26), [this] { Button10Click(); });

  TabSheet13 = AddPage(PageControl1, "灰度", "TabSheet13");
  Button13 = CommandButton(TabSheet13, "Button13", "转换", button, [this] { Button13Click(); });

  OptionsPage = AddPage(PageControl1, {}, "OptionsPage");
  // Three items with empty captions. Index 1, the subfolder, is the same default StoredOutputPlace
  // gives, and BuildOptionsMenu later sets it from the store.
  Radio1 = new TRadioGroup({}, QStringList(3, QString()), OptionsPage);
  Radio1->setObjectName("Radio1");
  Radio1->setGeometry(8, 8, 420, 100);
  Radio1->SetItemIndex(1);
  QualityGroup = Place<QGroupBox>(OptionsPage, "QualityGroup", QRect(8, 116, 420, 80));
  Label19 = Place<QLabel>(QualityGroup, "Label19", QRect(8, 24, 100, 16), "差");
  // Range 0 to 100, starting at 89, between the 差 and 好 labels.
  TrackBar10 = Slider(QualityGroup, "TrackBar10", QRect(112, 20, 196, 36), Qt::Horizontal, 100, 89);
  TrackBar10->setTickInterval(10);
  Label20 = Place<QLabel>(QualityGroup, "Label20", QRect(312, 24, 100, 16), "好");
  // The keep-file-date switch. BuildOptionsMenu sets it from the store and mirrors it in
  // KeepFileDate1.
  CheckBox1 = Place<QCheckBox>(OptionsPage, "CheckBox1", QRect(8, 204, 420, 20));
}

// The tooltip always follows the value, but it pops up at the cursor only while the handle is
// held. Changes from the keyboard or from setValue, as in ToolJpegQuality1Click, update it without
// showing it.
void TForm1::TrackBar7Change() {
  const QString position = QString::number(TrackBar7->value());
  TrackBar7->setToolTip(position);
  if (TrackBar7->isSliderDown()) QToolTip::showText(QCursor::pos(), position, TrackBar7);
}

}  // namespace velto

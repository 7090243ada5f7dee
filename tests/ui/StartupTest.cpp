// The main window from start to close: settings written and restored, the first activation's
// work done once, the timer that brings up the preview, the about box and the links, the hidden
// page control with its layout, and the interface languages.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "UiTestSupport.h"
#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/links.h"
#include "app/ui/preview.h"
#include "app/ui/slika.h"

using namespace velto;
using namespace velto::testing;

namespace {

// Where the style paints a slider's handle at its present position.
QRect HandleRect(const QSlider& slider) {
  // The slider's style option is protected; a derived class may name it.
  struct Options : QSlider {
    // Naming initStyleOption through this derived class passes the protected-access check. The
    // member pointer's class is still QSlider, so it can be applied to any slider, not only to an
    // Options object.
    static QStyleOptionSlider Of(const QSlider& slider) {
      QStyleOptionSlider option;
      (slider.*&Options::initStyleOption)(&option);
      return option;
    }
  };
  // The option holds the slider's present value, range and orientation. subControlRect therefore
  // gives the handle where it is drawn now, in the slider's own coordinates, which callers must
  // map before comparing with sibling widgets.
  const QStyleOptionSlider option = Options::Of(slider);
  return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

}  // namespace

// Each test gets a fresh sandbox and a fresh list of opened addresses in init. No test sees
// settings, folders or link clicks left by another.
class StartupTest : public QObject {
  Q_OBJECT

 public slots:
  // Takes the addresses the program asks the desktop to open.
  void CatchUrl(const QUrl& url) { opened_ << url.toString(); }

 private:
  // Recreated in init and destroyed in cleanup; it provides the store file and the home folder
  // that a started form reads and writes.
  std::unique_ptr<UiSandbox> sandbox_;
  // Every address sent to CatchUrl, in arrival order. Duplicates stay, so a link that opens twice
  // shows up as two entries.
  QStringList opened_;

  // The "<absent>" fallback lets a test tell a value that was never written from one written as an
  // empty string.
  static std::string Stored(const char* name) { return PeekRegString(SettingsKey, name, "<absent>"); }

 private slots:
  void init() {
    sandbox_ = std::make_unique<UiSandbox>();
    opened_.clear();
    // Routing http, https and file to CatchUrl keeps the site links and the local help page from
    // reaching a real browser. The string must name a slot, which is why CatchUrl sits under
    // public slots.
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, this, "CatchUrl");
  }
  void cleanup() {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
    sandbox_.reset();
  }

  void firstStartWithoutSettings() {
    QVERIFY(!std::filesystem::exists(sandbox_->StoreFile()));
    TForm1 form;
    QVERIFY(Start(form));

    // The store file exists only after the first activation, so Start itself writes the settings
    // and the version under "verzija".
    QVERIFY(std::filesystem::exists(sandbox_->StoreFile()));
    QCOMPARE(Stored("verzija"), std::string("1.5"));
    QCOMPARE(form.Edit5->text(), QString("640"));
    // With nothing stored, each of the five recent-folder entries, the listed directory and the
    // process's current folder all fall back to the sandbox's home folder.
    for (const QAction* item : {form.M151, form.M152, form.M153, form.M154, form.M155})
      QCOMPARE(Caption(item), sandbox_->HomeText());
    QCOMPARE(form.DirectoryListBox10->Directory(), sandbox_->HomeText());
    QCOMPARE(QDir::currentPath(), sandbox_->HomeText());

    // Language 2 applied, the about page's title built from the version.
    QCOMPARE(form.P1->text(), QString("刷新列表"));
    QCOMPARE(form.PreviewForm->windowTitle(), QString("预览图像"));
    QCOMPARE(form.Slikca->windowTitle(), QString("查看图像"));
    QCOMPARE(form.Label22->text(), QString("更好质量，但是非常慢"));
    QCOMPARE(form.Radio2->title(), QString("旋转..."));
    QCOMPARE(form.Radio2->ItemText(2), QString("倒置"));
    QCOMPARE(form.Label3->text(), QString("Velto Image Resizer 版本 1.5"));
    QVERIFY(form.Memo2->toPlainText().isEmpty());
    QVERIFY(form.Memo3->toPlainText().isEmpty());
    // The link label is widened to the page control's width even though the page control stays
    // hidden.
    QCOMPARE(form.HotLabel1->width(), form.PageControl1->width());

    QCOMPARE(form.windowTitle(), QString("Velto Image Resizer"));
    // The starting size is taller than the minimum, which only limits how far the user may shrink
    // the window.
    QCOMPARE(form.size(), QSize(470, 472));
    QCOMPARE(form.minimumSize(), QSize(470, 390));
    QCOMPARE(form.font().pixelSize(), 12);
    QVERIFY(form.ProgressBar1->isHidden());
    QCOMPARE(form.Panel2->width(), 235);
    QVERIFY(form.Button14->font().bold());
  }

  // The window's size and place and the grade slider survive a restart.
  void lookRestored() {
    QRect place;
    {
      TForm1 form;
      QVERIFY(Start(form));
      form.resize(720, 540);
      form.move(130, 90);
      // Read after resize and move, so place holds the geometry the window actually took, not the
      // numbers asked for.
      place = form.geometry();
      form.TrackBar4->setValue(0);
      // Closing stores the look, and leaving the scope destroys this form before the next one
      // reads the store.
      form.close();
    }
    TForm1 form;
    // Checked before Start: the constructor restores geometry and the slider, not the first
    // activation.
    QCOMPARE(form.geometry(), place);
    QCOMPARE(form.TrackBar4->value(), 0);
    QVERIFY(Start(form));
    // Start keeps the restored 720 × 540 rather than resetting to the first-start size.
    QCOMPARE(form.size(), QSize(720, 540));
  }

  // The size box survives a restart; the language chosen before it does not.
  void sizeRestoredLanguageNot() {
    {
      TForm1 form;
      QVERIFY(Start(form));
      form.Language46Click();
      form.Edit5->setText("800");
      form.close();
    }
    // Both values reach the store, yet the next start shows language 2 texts. The stored "jezik"
    // is written but not applied when the window starts.
    QCOMPARE(Stored("pixels"), std::string("800"));
    QCOMPARE(Stored("jezik"), std::string("46"));

    TForm1 form;
    QVERIFY(Start(form));
    QCOMPARE(form.Edit5->text(), QString("800"));
    QCOMPARE(form.P1->text(), QString("刷新列表"));
  }

  void laterActivationsRepeatNothing() {
    TForm1 form;
    QVERIFY(Start(form));
    form.Edit5->setText("123");
    // Changed behind the form's back, so a second activation that reread the store would show
    // "/elsewhere" in the recent menu.
    WriteRegString(SettingsKey, "Recent1", "/elsewhere");
    form.Language46Click();
    // The first start's timer brings the main window to the front once the preview is up; had it
    // not fired yet, it would take the front back from the other window below.
    QTRY_VERIFY(!form.Timer2->isActive());

    // Activating another window first makes the next Start a genuine new activation of the form,
    // not a no-op on a window that is already active.
    QWidget other;  // another program's window, say
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!form.isActiveWindow());
    QVERIFY(Start(form));

    // Each value still shows what was set after the first start: the size box was not reloaded,
    // the recent entry was not reread, and language 46's empty texts were not replaced.
    QCOMPARE(form.Edit5->text(), QString("123"));
    QCOMPARE(Caption(form.M151), sandbox_->HomeText());
    QVERIFY(form.P1->text().isEmpty());
  }

  void timerShowsPreviewOnceWithMainInFront() {
    TForm1 form;
    QVERIFY(Start(form));
    // Polled because the timer fires after Start returns; the preview menu items in both menus are
    // checked once it does.
    QTRY_VERIFY(form.PreviewForm->isVisible());
    QVERIFY(form.M12->isChecked());
    QVERIFY(form.MM12->isChecked());
    QVERIFY(!form.Timer2->isActive());
    // Polled too, since bringing the main window forward follows showing the preview.
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QCOMPARE(form.PreviewForm->pos(), QPoint(567, 155));
    QCOMPARE(form.PreviewForm->size(), QSize(137, 85));
  }

  void aboutBox_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("opened");
    // Only OK opens the site, and exactly once; Cancel leaves opened_ empty.
    QTest::newRow("OK opens the site") << "确定" << QStringList{kMakerSite};
    QTest::newRow("Cancel does nothing") << "取消" << QStringList{};
  }
  void aboutBox() {
    QFETCH(QString, answer);
    QFETCH(QStringList, opened);
    TForm1 form;
    QVERIFY(Start(form));
    BoxAnswerer answerer(answer);
    form.About1->trigger();
    QCOMPARE(answerer.seen.size(), size_t(1));
    QCOMPARE(answerer.seen[0].title, QString("信息"));
    // The box text joins the version to its word ("版本1.5"), unlike the about page label, which has
    // a space.
    QVERIFY(answerer.seen[0].text.startsWith("Velto Image Resizer 版本1.5\n"));
    QVERIFY(answerer.seen[0].text.endsWith("\n\n访问官方网站？"));
    QCOMPARE(opened_, opened);
  }

  // Each link opens its address once, also where a clickable picture lies on a clickable panel.
  void links() {
    TForm1 form;
    QVERIFY(Start(form));
    // Each case pairs one click or handler with the single address it must open. Panel1 and the
    // status bar are clicked near their right edges, and Image1 lies on Panel1, so a click handled
    // by both picture and panel would record two entries.
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        {[&] { QTest::mouseClick(form.Panel1, Qt::LeftButton, {}, QPoint(form.Panel1->width() - 5, 5)); }, kMakerSite},
        {[&] { QTest::mouseClick(form.Image1, Qt::LeftButton); }, kMakerSite},
        {[&] { QTest::mouseClick(form.StatusBar1, Qt::LeftButton, {}, QPoint(form.StatusBar1->width() - 30, 5)); },
         kMakerSite},
        {[&] { QTest::mouseClick(form.NoticePanel, Qt::LeftButton); }, kMakerSite},
        {[&] { form.MM92->trigger(); }, kMakerSite},
        {[&] { form.Onlineforum1->trigger(); }, kMakerForum},
        {[&] { form.HotLabel1Click(); }, kMakerSite},
        {[&] { form.M79Click(); }, kMakerSite},
        {[&] { form.Button11Click(); }, kMakerOnlineHelp},
        {[&] { form.Button12Click(); },
         QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/help.htm").toString()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
      opened_.clear();
      cases[i].first();
      // Comparing with a one-entry list catches both a missing open and a doubled one. The message
      // names the case index and what was opened.
      QVERIFY2(opened_ == QStringList{cases[i].second},
               qPrintable(QString("case %1: %2").arg(i).arg(opened_.join(", "))));
    }
    // A right click on the banner is no click.
    opened_.clear();
    // With the default position this lands mid-banner, where a left click would open the site.
    QTest::mouseClick(form.Panel1, Qt::RightButton);
    QVERIFY(opened_.isEmpty());
  }

  void hotLabelColours() {
    TForm1 form;
    QVERIFY(Start(form));
    // Shrunk first, so the press shows that the label is put back to the page control's width.
    form.HotLabel1->resize(10, form.HotLabel1->height());
    QTest::mousePress(form.HotLabel1, Qt::LeftButton);
    // The colour turns red while the button is held and navy after release, and the text stays
    // horizontally centred.
    QVERIFY(form.HotLabel1->styleSheet().contains("red"));
    QCOMPARE(form.HotLabel1->width(), form.PageControl1->width());
    QTest::mouseRelease(form.HotLabel1, Qt::LeftButton);
    QVERIFY(form.HotLabel1->styleSheet().contains("navy"));
    QVERIFY(form.HotLabel1->alignment() & Qt::AlignHCenter);
  }

  void hiddenPagesInOrder() {
    TForm1 form;
    QVERIFY(Start(form));
    QVERIFY(form.PageControl1->isHidden());
    // Thirteen pages in fixed order. The page handlers below rely on these indices, with 3 the
    // about page and 12 the options page.
    const QStringList captions = {"JPG",        "GIF",        "BMP",        "关于 Zorvy Image Resizer",
                                  "帮助",       "GIF -> JPG", "JPG -> GIF", "BMP -> JPG",
                                  "BMP -> GIF", "旋转",       "JPEG 质量",  "灰度",
                                  "选项"};
    QCOMPARE(form.PageControl1->count(), int(captions.size()));
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(form.PageControl1->tabText(i), captions[i]);

    // The values the options page starts with, which every batch then uses.
    QCOMPARE(form.Radio1->ItemIndex(), 1);
    QCOMPARE(form.TrackBar10->value(), 89);
    QVERIFY(!form.CheckBox1->isChecked());
    QCOMPARE(form.TrackBar9->value(), 5);
    QCOMPARE(form.Radio2->ItemIndex(), 0);
    QCOMPARE(form.TrackBar7->value(), 85);
    for (const QLineEdit* size : {form.Edit1, form.Edit2, form.Edit3}) QCOMPARE(size->text(), QString("200"));

    // The quality slider's tooltip follows its position.
    form.TrackBar7->setValue(40);
    // The tooltip is the slider's value as plain text, here 40 gives "40".
    QCOMPARE(form.TrackBar7->toolTip(), QString("40"));
  }

  // The format pages' grade sliders stand upright: the label beside each end names the grade of
  // that end, as the handle shows it there.
  void gradeLabelsBesideTheirEnds() {
    TForm1 form;
    QVERIFY(Start(form));  // the language texts are applied
    struct Grade {
      QSlider* slider;
      const QLabel* normal;  // names position 0
      const QLabel* better;  // names position 1
    };
    for (const Grade& grade : {Grade{form.TrackBar1, form.Label11, form.Label12},
                               Grade{form.TrackBar2, form.Label21, form.Label22},
                               Grade{form.TrackBar3, form.Label31, form.Label32}}) {
      QCOMPARE(grade.normal->text(), QString("普通品质"));
      QCOMPARE(grade.better->text(), QString("更好质量，但是非常慢"));
      for (int position : {0, 1}) {
        grade.slider->setValue(position);
        // The handle centre is mapped into the parent's coordinates, where the labels' geometry
        // lives. Only the vertical position matters for upright sliders.
        const int handle = grade.slider->mapToParent(HandleRect(*grade.slider).center()).y();
        const auto distance = [&](const QLabel* label) { return std::abs(label->geometry().center().y() - handle); };
        const QLabel* named = position == 0 ? grade.normal : grade.better;
        const QLabel* other = position == 0 ? grade.better : grade.normal;
        // Position 0 must sit nearer "普通品质" and position 1 nearer the slow, better-quality label.
        // Swapped labels or an inverted slider fail here, naming the slider and the label the
        // handle lies beside.
        QVERIFY2(distance(named) < distance(other),
                 qPrintable(QString("%1 at %2: the handle is beside \"%3\"")
                                .arg(grade.slider->objectName())
                                .arg(position)
                                .arg(other->text())));
      }
    }
  }

  void pageHandlers_data() {
    QTest::addColumn<int>("handler");
    QTest::addColumn<int>("page");
    // Both M99 and M11 open page 3. Page 11 has no handler here.
    const std::pair<const char*, int> rows[] = {{"M21", 0}, {"M23", 1}, {"M22", 2}, {"M99", 3},
                                                {"M11", 3}, {"M91", 4}, {"M38", 5}, {"M35", 6},
                                                {"M31", 7}, {"M32", 8}, {"M41", 9}, {"M42", 10}};
    // The row is named after the handler but carries its index. pageHandlers looks that index up
    // in its own array, so both lists must keep the same order.
    for (int i = 0; i < int(std::size(rows)); ++i) QTest::newRow(rows[i].first) << i << rows[i].second;
  }
  void pageHandlers() {
    QFETCH(int, handler);
    QFETCH(int, page);
    void (TForm1::*const handlers[])() = {&TForm1::M21Click, &TForm1::M23Click, &TForm1::M22Click, &TForm1::M99Click,
                                          &TForm1::M11Click, &TForm1::M91Click, &TForm1::M38Click, &TForm1::M35Click,
                                          &TForm1::M31Click, &TForm1::M32Click, &TForm1::M41Click, &TForm1::M42Click};
    TForm1 form;
    // No Start is needed. Beginning on page 12, which no row expects, means every row shows a real
    // page change, and each handler must switch pages without showing the control.
    form.PageControl1->setCurrentIndex(12);
    (form.*handlers[handler])();
    QCOMPARE(form.PageControl1->currentIndex(), page);
    QVERIFY(form.PageControl1->isHidden());
  }

  // Language 46 has no texts: every target goes empty, MainMenu2 keeps its captions; language 2
  // brings the texts back. Each switch is stored under "jezik".
  void languageSwitch() {
    TForm1 form;
    QVERIFY(Start(form));
    form.Language46Click();
    QCOMPARE(Stored("jezik"), std::string("46"));
    // Every listed language target goes empty under language 46. Tab 0 and the second menu's
    // entries are not targets and are checked apart.
    for (const QString& text : {form.Label21->text(),
                                form.Label12->text(),
                                form.Label5->text(),
                                form.Button1->text(),
                                form.Label19->text(),
                                form.Label16->text(),
                                form.Button13->text(),
                                form.Button8->text(),
                                form.Button10->text(),
                                form.HotLabel1->text(),
                                form.Label6->text(),
                                form.GroupBox1->title(),
                                form.Button11->text(),
                                form.Button12->text(),
                                form.P1->text(),
                                form.Slikca->windowTitle(),
                                form.PreviewForm->windowTitle(),
                                form.M1->title(),
                                form.M2->title(),
                                form.M12->text(),
                                form.M15->title(),
                                form.M41->text(),
                                form.M92->text(),
                                form.M99->text(),
                                form.Radio2->ItemText(0),
                                form.PageControl1->tabText(3),
                                form.PageControl1->tabText(9),
                                form.PageControl1->tabText(10),
                                form.PageControl1->tabText(11)})
      QVERIFY2(text.isEmpty(), qPrintable(text));
    // Only the translated part goes: the radio title keeps its trailing "...", and the about label
    // keeps the name and version around an empty word, leaving two spaces.
    QCOMPARE(form.Radio2->title(), QString("..."));
    QCOMPARE(form.Label3->text(), QString("Velto Image Resizer  1.5"));
    QCOMPARE(form.MM12->text(), QString("预览图像"));
    QCOMPARE(form.MM15->title(), QString("最近文件"));
    QCOMPARE(form.PageControl1->tabText(0), QString("JPG"));  // not a language target

    // Switching back by handler stores "2" and restores texts across labels, buttons, menus and
    // tab captions.
    form.M72Click();
    QCOMPARE(Stored("jezik"), std::string("2"));
    QCOMPARE(form.Label21->text(), QString("普通品质"));
    QCOMPARE(form.Button13->text(), QString("转换"));
    QCOMPARE(form.M4->title(), QString("旋转"));
    QCOMPARE(form.PageControl1->tabText(3), QString("关于 Zorvy Image Resizer"));
    QCOMPARE(form.GroupBox1->title(), QString("如何使用 Zorvy Image Resizer?"));
    QCOMPARE(form.M12->text(), QString("预览图像"));
    QCOMPARE(form.Label3->text(), QString("Velto Image Resizer 版本 1.5"));
  }

  void languageBox_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<std::string>("jezik");
    // Item 4 is refused, so "jezik" is never written and Stored falls back to "<absent>".
    QTest::newRow("item 4 is not a language") << 4 << true << std::string("<absent>");
    QTest::newRow("item 1 loads language 1") << 1 << false << std::string("1");
    QTest::newRow("item 2 loads language 2") << 2 << false << std::string("2");
  }
  void languageBox() {
    QFETCH(int, item);
    QFETCH(bool, refused);
    QFETCH(std::string, jezik);
    TForm1 form;
    QVERIFY(Start(form));
    QCOMPARE(form.ComboBox1->currentText(), QString("设置语言"));
    BoxAnswerer answerer("确定");
    form.ComboBox1->setCurrentIndex(item);
    // Called directly, so the test does not depend on how the index change is connected.
    form.ComboBox1Change();
    QCOMPARE(Stored("jezik"), jezik);
    QCOMPARE(answerer.seen.size(), size_t(refused ? 1 : 0));
    if (refused) {
      QCOMPARE(answerer.seen[0].text,
               QString("The language is not supported! Please select another language from the list."));
      // After refusal the box shows its English prompt, while the form's texts stay in language 2.
      QCOMPARE(form.ComboBox1->currentText(), QString("Set language"));
      QCOMPARE(form.Label21->text(), QString("普通品质"));
    } else {
      // Language 1 leaves Label21 empty, as language 46 does, while language 2 fills it.
      QCOMPARE(form.Label21->text(), item == 2 ? QString("普通品质") : QString());
    }
  }

  void exitEndsWithSizeStored() {
    TForm1 form;
    QVERIFY(Start(form));
    form.Edit5->setText("not a number");
    // The exit handler hides the window and stores the size box text verbatim, even when it is not
    // a number.
    form.M19Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(Stored("pixels"), std::string("not a number"));
  }
};

VELTO_UI_TEST_MAIN(StartupTest)
#include "StartupTest.moc"

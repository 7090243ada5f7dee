// The interface language: chosen by the environment when nothing is stored,
// chosen in the options menu and kept for the next start, reaching the window's
// own texts and the messages of the layers below it; and every text of the
// window, hidden pages included, fitting its control in both languages.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include "UiTestSupport.h"
#include "app/jeziki.h"
#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/RadioGroup.h"
#include "app/ui/preview.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

using namespace velto;
using namespace velto::testing;

namespace {

constexpr const char *kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// A few texts from each kind of target: a slot of the pages, a window text, a
// menu of MainMenu2.
struct Look {
  QString refresh;   // P1
  QString resize;    // Button14
  QString fileMenu;  // MainMenu2's first menu
  QString saveMode;  // the options page's group
};

Look LookOf(const TForm1 &form) {
  return {form.P1->text(), form.Button14->text(), form.MM1->title(), form.Radio1->title()};
}

const Look kChineseLook{"刷新列表", "调整", "文件", "如何保存文件..."};
const Look kEnglishLook{"Refresh list", "Resize", "File", "How to save the files..."};

bool operator==(const Look &a, const Look &b) {
  return a.refresh == b.refresh && a.resize == b.resize && a.fileMenu == b.fileMenu && a.saveMode == b.saveMode;
}

char *toString(const Look &look) {
  return QTest::toString(QStringList{look.refresh, look.resize, look.fileMenu, look.saveMode}.join(" | "));
}

// Where a text does not fit its control: the control's name, its text and the
// widths. A label or button laid out by a layout gets at least its size hint;
// one placed at a fixed place does not.
QStringList Overflows(QWidget *root) {
  // The hidden pages are never shown, so their layouts have not placed anything
  // yet.
  for (QWidget *widget : root->findChildren<QWidget *>())
    if (widget->layout()) widget->layout()->activate();
  QStringList found;
  const auto report = [&found](const QWidget *widget, const QString &text, int needed) {
    if (!text.isEmpty() && needed > widget->width())
      found << QString("%1 '%2': %3 > %4").arg(widget->objectName(), text).arg(needed).arg(widget->width());
  };
  for (const QLabel *label : root->findChildren<QLabel *>())
    if (!label->wordWrap() && label->pixmap().isNull()) report(label, label->text(), label->sizeHint().width());
  for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
    report(button, button->text(), button->sizeHint().width());
  for (const QGroupBox *group : root->findChildren<QGroupBox *>())
    report(group, group->title(), group->fontMetrics().horizontalAdvance(group->title()) + 16);
  return found;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;

  static std::string Stored(const char *name) { return PeekRegString(SettingsKey, name, "<absent>"); }

  // The environment of a machine with that language, and nothing else naming
  // one.
  void SetLanguageEnvironment(const QStringList &values) {
    for (int i = 0; i < 4; ++i)
      sandbox_->Set(kLanguageVariables[i], values[i].isNull() ? nullptr : values[i].toStdString().c_str());
  }

 private slots:
  void init() { sandbox_ = std::make_unique<UiSandbox>(); }
  void cleanup() {
    sandbox_.reset();
    LoadLanguage(kChinese);  // the process's messages, as the next test starts
  }

  void environmentChooses_data() {
    QTest::addColumn<QStringList>("variables");  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; null: unset
    QTest::addColumn<bool>("english");
    const QString unset;
    QTest::newRow("nothing set") << QStringList{unset, unset, unset, unset} << false;
    QTest::newRow("C") << QStringList{unset, unset, unset, "C"} << false;
    QTest::newRow("POSIX") << QStringList{unset, "POSIX", unset, "en_US.UTF-8"} << false;
    QTest::newRow("C.UTF-8") << QStringList{unset, unset, unset, "C.UTF-8"} << false;
    QTest::newRow("Chinese") << QStringList{unset, unset, unset, "zh_CN.UTF-8"} << false;
    QTest::newRow("Taiwanese Chinese") << QStringList{unset, unset, unset, "zh_TW.UTF-8"} << false;
    QTest::newRow("English") << QStringList{unset, unset, unset, "en_US.UTF-8"} << true;
    QTest::newRow("German") << QStringList{unset, unset, unset, "de_DE.UTF-8"} << true;
    QTest::newRow("LANGUAGE list before LANG") << QStringList{"zh_CN:en", unset, unset, "en_GB.UTF-8"} << false;
    QTest::newRow("LANGUAGE names English") << QStringList{"en_GB:en", unset, unset, "zh_CN.UTF-8"} << true;
    QTest::newRow("empty LANGUAGE skipped") << QStringList{"", unset, unset, "fr_FR.UTF-8"} << true;
    QTest::newRow("LC_MESSAGES before LANG") << QStringList{unset, unset, "en_GB.UTF-8", "zh_CN.UTF-8"} << true;
    QTest::newRow("LC_ALL before LC_MESSAGES") << QStringList{unset, "zh_CN.UTF-8", "en_GB.UTF-8", unset} << false;
  }
  void environmentChooses() {
    QFETCH(QStringList, variables);
    QFETCH(bool, english);
    SetLanguageEnvironment(variables);
    TForm1 form;
    QVERIFY(Start(form));
    QCOMPARE(LookOf(form), english ? kEnglishLook : kChineseLook);
    QCOMPARE(form.English1->isChecked(), english);
    QCOMPARE(form.Chinese1->isChecked(), !english);
    QCOMPARE(Stored("jezik"),
             std::string("<absent>"));  // the environment's choice is not stored
  }

  // Chosen in the menu, the language is stored and wins over the environment at
  // the next start.
  void menuChoiceKept() {
    SetLanguageEnvironment({QString(), QString(), QString(), "zh_CN.UTF-8"});
    {
      TForm1 form;
      QVERIFY(Start(form));
      QCOMPARE(LookOf(form), kChineseLook);
      form.English1->trigger();
      QCOMPARE(LookOf(form), kEnglishLook);
      QVERIFY(form.English1->isChecked());
      QVERIFY(!form.Chinese1->isChecked());
      QCOMPARE(form.PreviewForm->windowTitle(), QString("Preview picture"));
      QVERIFY(form.Memo3->toPlainText().contains("Resize"));  // the help page has a text in English
      QCOMPARE(Stored("jezik"), std::to_string(kEnglish));
    }
    {
      TForm1 form;
      QVERIFY(Start(form));
      QCOMPARE(LookOf(form), kEnglishLook);
      form.Chinese1->trigger();
      QCOMPARE(LookOf(form), kChineseLook);
      QVERIFY(form.Memo3->toPlainText().isEmpty());
      QCOMPARE(Stored("jezik"), std::to_string(kChinese));
    }
    SetLanguageEnvironment({QString(), QString(), QString(), "en_US.UTF-8"});
    TForm1 form;
    QVERIFY(Start(form));
    QCOMPARE(LookOf(form), kChineseLook);
  }

  // A language without tables of its own (46) leaves the window's own texts and
  // the messages in Chinese, as before; only the page and menu slots go empty.
  void languageWithoutTablesKeepsWindowTexts() {
    SetLanguageEnvironment({QString(), QString(), QString(), "en_US.UTF-8"});
    TForm1 form;
    QVERIFY(Start(form));
    form.Language46Click();
    QCOMPARE(form.P1->text(), QString());
    QCOMPARE(form.Button14->text(), QString("调整"));
    QCOMPARE(Format(msg::kFOpenError, "x.jpg"), std::string("无法打开文件 x.jpg"));
  }

  // The messages of the layers below the window follow: a size refused by the
  // workers, with the forms a size may take, in the error box and its button.
  void messagesFollow_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("Chinese") << "zh_CN.UTF-8"
                             << "确定"
                             << "'0' 不是可用的尺寸。尺寸的写法：640（长边）、1920x1080（放入框内）";
    QTest::newRow("English") << "en_US.UTF-8"
                             << "OK"
                             << "'0' is not a size. Sizes are written 640 (the longer side), 1920x1080 (fit inside the box)";
  }
  void messagesFollow() {
    QFETCH(QString, lang);
    QFETCH(QString, button);
    QFETCH(QString, message);
    SetLanguageEnvironment({QString(), QString(), QString(), lang});
    const QString folder = sandbox_->Folder("photos");
    WriteImage(folder + "/a.jpg", 40, 30);
    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(folder);
    form.FileListBox10->selectAll();
    form.Edit5->setText("0");
    BoxAnswerer answerer(button);
    form.Button14Click();
    QCOMPARE(answerer.seen.size(), size_t(1));
    QVERIFY2(answerer.seen[0].text.startsWith(message), qPrintable(answerer.seen[0].text));
    QVERIFY(answerer.seen[0].text.contains("1200x1200^"));
  }

  void textsFit_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << kChinese;
    QTest::newRow("English") << kEnglish;
  }
  void textsFit() {
    QFETCH(int, language);
    TForm1 form;
    QVERIFY(Start(form));
    language == kEnglish ? form.English1->trigger() : form.Chinese1->trigger();
    const QStringList overflows = Overflows(&form);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join("\n")));
  }
};

VELTO_UI_TEST_MAIN(LanguageTest)
#include "LanguageTest.moc"

#pragma once
// Unit resize: TForm1, the main window. It holds the folder browser, the visible resize controls,
// the two main menus, the hidden page control with every other command, and the handlers that
// tie them to the batch driver, the settings store and the preview and viewer windows.
//
// The handlers are public and named after their controls and events, so that every behaviour is
// reached by calling them; the widgets call them too. The window is built in the files
// resize_*.cpp, one concern each.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

#include "app/batch.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace velto {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TPreviewForm;
class TRadioGroup;
class TSlikca;

inline constexpr const char* kApplicationTitle = "Velto Image Resizer";

class TForm1 : public QMainWindow {
 public:
  // Builds the window, runs FormCreate, then creates the viewer and the preview windows.
  TForm1();
  ~TForm1() override;

  // ---- Module values
  QString VersionText;
  long double PreviewDivisor = 4.0L;  // the preview shows the picture's size divided by this
  QString SiteAddress;
  int LanguageNumber = 2;
  bool FirstActivation = true;
  BatchState Batch;  // OutputPrefix

  // ---- The visible window, top to bottom
  QFrame* Panel1;  // the banner
  QLabel* Image1;  // the banner's picture
  QGroupBox* GroupBox2;
  QWidget* Panel3;  // the folder browser
  TDriveComboBox* DriveComboBox10;
  TDirectoryListBox* DirectoryListBox10;
  TFileListBox* FileListBox10;
  QWidget* Panel2;  // the resize controls
  QLabel* NewSizeLabel;
  QLineEdit* Edit5;
  QLabel* FastLabel;
  QSlider* TrackBar4;
  QLabel* SlowLabel;
  QPushButton* Button14;
  QProgressBar* ProgressBar1;
  QStatusBar* StatusBar1;
  QLabel* NoticePanel;  // the status bar's two panels
  QLabel* CreditPanel;
  // Added, at the status bar's right end: the focused picture's size and its size after the
  // main resize with the current size and options, read from its header alone.
  QLabel* SizePanel;
  // Added after a batch with failures: shows the failed files with their reasons, to copy.
  QPushButton* FailedFilesButton;
  // Esc, which stops a running batch as the resize button does.
  QShortcut* StopKey;
  QTimer* Timer2;

  // ---- MainMenu2, the window's menu
  QMenuBar* MainMenu2;
  QMenu* MM1;     // 文件
  QAction* MM12;  // 预览图像
  QAction* MM13;  // 查看图像
  QAction* Undo1;  // 撤销上次调整 (Ctrl+Z), added: enabled while there is a last batch to undo
  QMenu* MM15;    // 最近文件
  QAction* M151;
  QAction* M152;
  QAction* M153;
  QAction* M154;
  QAction* M155;
  QMenu* SpecialFolders1;  // 特殊文件夹
  QAction* MyPictures1;
  QAction* MyDocuments1;
  QAction* RecentFiles1;
  QAction* Desktop1;
  QAction* MM19;  // 退出
  QMenu* MM9;     // 帮助
  QAction* MM92;  // the maker's site
  QAction* Onlineforum1;
  QAction* About1;
  // 选项, between 文件 and 帮助, added to the window: switches kept in the settings store
  QMenu* Options1;
  QAction* NoEnlarge1;           // 不放大较小的图片, off
  QAction* KeepGifAnimation1;    // 保留 GIF 动画, off
  QAction* AdaptiveGifPalette1;  // GIF 自适应调色板, off
  QAction* PhotoMetadata1;       // 按 EXIF 方向摆正并保留照片信息, on
  QAction* KeepFileDate1;        // 保留文件日期: shows and sets CheckBox1
  QMenu* OutputPlace1;           // 输出位置: shows and sets Radio1, kept in the settings store
  QAction* OutputSubfolder1;     // resized 子文件夹 (Radio1 1), the default
  QAction* OutputPrefix1;        // 文件名加前缀 mini- (Radio1 0)
  QAction* OutputReplace1;       // 替换原图 (Radio1 2)
  // Output format, file-size ceiling, metadata and never larger, kept in the settings store
  QMenu* OutputFormat1;          // 输出格式: 保持原格式 (the default) or one format for every output
  QAction* StripLocation1;       // 删除位置信息, off
  QAction* StripMetadata1;       // 删除照片信息, off
  QAction* NeverLarger1;         // 结果更大时保留原图, off
  QAction* MaxBytes1;            // 文件大小上限…: asks for the ceiling; checked while there is one
  QMenu* Language1;              // Language / 语言: the interface language, kept for the next start
  QAction* Chinese1;
  QAction* English1;
  // 工具, after 选项: the hidden pages' commands on the selected files
  QMenu* Tools1;
  QAction* ToolGifToJpg1;
  QAction* ToolJpgToGif1;
  QAction* ToolBmpToJpg1;
  QAction* ToolBmpToGif1;
  QMenu* ToolRotate1;
  QAction* ToolRotateRight1;
  QAction* ToolRotateLeft1;
  QAction* ToolRotate1801;
  QAction* ToolJpegQuality1;
  QAction* ToolGrayscale1;

  // ---- MainMenu1: built, never attached to the window
  std::unique_ptr<QMenuBar> MainMenu1;
  QMenu* M1;  // 文件
  QAction* M12;
  QAction* M13;
  QAction* M11;
  QMenu* M15;
  QAction* Mo151;
  QAction* Mo152;
  QAction* Mo153;
  QAction* Mo154;
  QAction* Mo155;
  QAction* M19;
  QMenu* M2;  // 调整
  QAction* M21;
  QAction* M22;
  QAction* M23;
  QMenu* M3;  // 转换
  QAction* M38;
  QAction* M35;
  QAction* M31;
  QAction* M32;
  QMenu* M4;  // 旋转, invisible
  QAction* M41;
  QAction* M42;
  QMenu* M7;  // 语言; its items are found by their object names (M71, Czech1, Language46, ...)
  QAction* M79;
  QMenu* M9;  // 帮助
  QAction* M91;
  QAction* M92;
  QAction* M99;

  // ---- PopupMenu1, the file list's
  QMenu* PopupMenu1;
  QAction* P1;

  // ---- PageControl1: created invisible, never shown; page indices as its handlers select them
  QTabWidget* PageControl1;
  QWidget* JpgPage;  // 0
  QLabel* Label2;
  QLineEdit* Edit2;
  QLabel* Label21;
  QSlider* TrackBar2;
  QLabel* Label22;
  QSlider* TrackBar9;
  QPushButton* Button2;
  QWidget* GifPage;  // 1
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label11;
  QSlider* TrackBar1;
  QLabel* Label12;
  QPushButton* Button1;
  QWidget* BmpPage;  // 2
  QLabel* Label5;
  QLineEdit* Edit3;
  QLabel* Label31;
  QSlider* TrackBar3;
  QLabel* Label32;
  QPushButton* Button3;
  QWidget* TabSheet3;  // 3, about
  QLabel* Label3;
  QLabel* Label4;
  QPlainTextEdit* Memo1;
  QLabel* HotLabel1;
  QLabel* Label6;
  QPlainTextEdit* Memo2;
  QComboBox* ComboBox1;
  QWidget* TabSheet4;  // 4, help
  QGroupBox* GroupBox1;
  QPlainTextEdit* Memo3;
  QPushButton* Button12;
  QPushButton* Button11;
  QWidget* GifToJpgPage;  // 5
  QPushButton* Button4;
  QWidget* JpgToGifPage;  // 6
  QPushButton* Button5;
  QWidget* BmpToJpgPage;  // 7
  QPushButton* Button6;
  QWidget* BmpToGifPage;  // 8
  QPushButton* Button7;
  QWidget* TabSheet10;  // 9, rotate
  TRadioGroup* Radio2;
  QPushButton* Button8;
  QWidget* TabSheet12;  // 10, JPEG quality
  QLabel* Label15;
  QSlider* TrackBar7;
  QLabel* Label16;
  QPushButton* Button10;
  QWidget* TabSheet13;  // 11, grayscale
  QPushButton* Button13;
  QWidget* OptionsPage;  // 12
  TRadioGroup* Radio1;
  QGroupBox* QualityGroup;
  QLabel* Label19;
  QSlider* TrackBar10;
  QLabel* Label20;
  QCheckBox* CheckBox1;

  // ---- The other two windows
  TSlikca* Slikca;
  TPreviewForm* PreviewForm;

  // ---- Start, close, about and links
  void FormCreate();
  void FormActivate();
  void FormClose();
  // The window's size and place and the grade slider as the last run left them.
  void RestoreLook();
  void About1Click();
  void M19Click();
  void Panel1Click();
  void Image1Click();
  void Image2Click();
  void MM92Click();
  void M95Click();
  void HotLabel1Click();
  void HotLabel1MouseDown();
  void HotLabel1MouseUp();
  void M99Click();

  // ---- Resize. Button14Click starts the main resize, or stops the batch that runs.
  void Button14Click();
  void Button9Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void M21Click();
  void M22Click();
  void M23Click();

  // ---- The options menu: each handler turns its switch over and stores it
  void NoEnlarge1Click();
  void KeepGifAnimation1Click();
  void AdaptiveGifPalette1Click();
  void PhotoMetadata1Click();
  void KeepFileDate1Click();
  // CheckBox1 changed (by KeepFileDate1Click or otherwise): the menu item follows, the store too.
  void CheckBox1Click();
  // One of 输出位置's choices, by the Radio1 index it stands for.
  void OutputPlaceClick(int mode);
  // One of 输出格式's choices, by the name --format gives it ("keep", "jpeg", ...).
  void OutputFormatClick(const QString& format);
  void StripLocation1Click();
  void StripMetadata1Click();
  void NeverLarger1Click();
  // Asks for the ceiling ("200K", "1.5M"; empty for none); text the size grammar refuses is shown
  // as an error and changes nothing.
  void MaxBytes1Click();

  // ---- A running batch, what it left, and undoing it
  bool BatchRunning() const;
  // Ends the running batch after the file at hand; every finished file stays.
  void StopBatch();
  void FailedFilesClick();
  void Undo1Click();

  // ---- Folder browser and recent folders
  void Osvezi();
  void P1Click();
  void FileListBox10KeyUp(int key, Qt::KeyboardModifiers modifiers);
  void AddFolderToRecent();
  void NaloziRecent();
  void Mo151Click();
  void Mo152Click();
  void Mo153Click();
  void Mo154Click();
  void Mo155Click();
  void MyPictures1Click();
  void MyDocuments1Click();
  void RecentFiles1Click();
  void Desktop1Click();

  // ---- Conversions, rotation, JPEG quality, grayscale
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void M38Click();
  void M35Click();
  void M31Click();
  void M32Click();
  void Button8Click();
  void M41Click();
  void M42Click();
  void TrackBar7Change();
  void Button10Click();
  void Button13Click();
  // The tools menu's rotation (0 right, 1 left, 2 half a turn) and its JPEG quality, which asks
  // for the quality first, starting from TrackBar7's.
  void ToolRotateClick(int direction);
  void ToolJpegQuality1Click();

  // ---- The size panel: shows the focused picture's sizes again (the focus, the size box or an
  // option changed)
  void UpdateSizePanel();
  // A resize command's size on the selected pictures: false, after saying so in the error box,
  // when an output would pass the pixels a picture may have. Checked before any file is touched.
  bool SizeWithinCeiling(BatchCommand command);

  // ---- Preview and viewer
  void FileListBox10Click();
  void FileListBox10DblClick();
  void M12Click();
  void M13Click();
  void Timer2Timer();
  void Preview(const QString& fileName);

  // ---- Interface languages
  void LoadLanguage(int number);
  void ApplyLanguage();
  // The window's own texts (MainMenu2, the resize controls, the options page) in the language
  // loaded last; also run while the window is built.
  void ApplyWindowTexts();
  void ComboBox1Change();
  void M11Click();
  void M91Click();
  void M79Click();
  void Button11Click();
  void Button12Click();
  void M71Click() { SwitchLanguage(1); }
  void M72Click() { SwitchLanguage(2); }
  void German2Click() { SwitchLanguage(3); }
  void Spanish1Click() { SwitchLanguage(4); }
  void Portuguese1Click() { SwitchLanguage(5); }
  void Polish1Click() { SwitchLanguage(6); }
  void Dutch1Click() { SwitchLanguage(7); }
  void Slovak1Click() { SwitchLanguage(8); }
  void Norwegian1Click() { SwitchLanguage(9); }
  void Hungarian1Click() { SwitchLanguage(10); }
  void Finnish1Click() { SwitchLanguage(11); }
  void French3Click() { SwitchLanguage(12); }
  void French2Click() { SwitchLanguage(13); }
  void French1Click() { SwitchLanguage(14); }
  void Chinesetraditional1Click() { SwitchLanguage(15); }
  void Language19Click() { SwitchLanguage(19); }
  void Language21Click() { SwitchLanguage(21); }
  void Language22Click() { SwitchLanguage(22); }
  void Language23Click() { SwitchLanguage(23); }
  void Language24Click() { SwitchLanguage(24); }
  void Language28Click() { SwitchLanguage(28); }
  void Language29Click() { SwitchLanguage(29); }
  void Language30Click() { SwitchLanguage(30); }
  void Language38Click() { SwitchLanguage(38); }
  void Language40Click() { SwitchLanguage(40); }
  void Language46Click() { SwitchLanguage(46); }
  void Catalan1Click() { SwitchLanguage(47); }
  void Language49Click() { SwitchLanguage(49); }
  void Czech1Click() { SwitchLanguage(50); }
  void Language53Click() { SwitchLanguage(53); }
  void Language58Click() { SwitchLanguage(58); }
  void Language61Click() { SwitchLanguage(61); }

  // ---- Named files: the command line's FILE and FOLDER arguments, and a drop from a file manager
  QStringList OpenAtStart;  // absolute paths, opened at the first activation
  // Opens the folder of the first name that can be read (or that name, when it is a folder) and
  // selects every named file of it. A name that does not exist or cannot be read is reported in
  // the status bar and on stderr.
  void OpenNamedFiles(const QStringList& paths);

  // How long a report stays in the status bar before its own panels come back.
  static constexpr int kReportShownMs = 20000;

  // ---- Errors: the program's error box, captioned with the application title
  void ShowError(const QString& message);
  void ShowException(const std::exception& failure);
  // Runs a handler; an exception it raises ends it and is shown in the error box.
  void Guarded(const std::function<void()>& handler);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Files or a folder dropped on the window are opened as named files.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class WindowHost;

  void BuildWindow();
  void BuildMainMenu2();
  void BuildMainMenu1();
  // After the pages: its items stand for CheckBox1 among others.
  void BuildOptionsMenu();
  // After the pages too: its items run the hidden pages' commands with their settings.
  void BuildToolsMenu();
  void BuildLanguageMenu();
  void BuildPages();
  void BuildResizePages();
  void BuildAboutAndHelpPages();
  void BuildCommandPages();
  void ConnectBrowser();

  // The batch commands: the hidden controls in, the driver run, what it changed written back.
  BatchControls ReadControls() const;
  void WriteBackControls(const BatchControls& controls);
  void RunCommand(BatchCommand command);
  void SetBatchRunning(bool running);
  void ShowOutputPlace();  // 输出位置's check mark on Radio1's item
  void ShowOutputFormat();  // 输出格式's check mark on the chosen format's item
  void UpdateUndoItem();

  void SwitchLanguage(int number);
  void OpenRecent(const QAction* item);
  void OpenShellFolder(const char* valueName);
  // A language text into its control: a page's tab, a menu item, a label, a button, a group's or a
  // window's caption.
  void SetTargetText(QObject* target, const QString& text);
  // HotLabel1 and Label6 span the page control with their text centred.
  void CentreOnPageControl(QLabel* label);

  WindowHost* host_ = nullptr;        // the running batch's; none between batches
  QStringList failedFiles_;           // the last batch's, "path: reason"
  bool closeAfterBatch_ = false;      // the window was closed during a batch
  // The output format and file-size ceiling items' values, as BatchControls takes them.
  std::string outputFormat_ = "keep";
  uint64_t maxBytes_ = 0;
};

}  // namespace velto

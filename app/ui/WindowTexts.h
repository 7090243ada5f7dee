#pragma once
// The window's own texts: their slots in the language tables
// (app/jeziki-*.inc), beside the page and menu slots that ApplyLanguage hands
// out, and the text of a slot in the interface language.

#include <QString>

#include "app/jeziki.h"

namespace velto::text {

// MainMenu2 and the options menu
inline constexpr int kFileMenu = 501;
inline constexpr int kPreviewItem = 502;
inline constexpr int kViewItem = 503;
inline constexpr int kRecentMenu = 504;
inline constexpr int kSpecialFolders = 505;
inline constexpr int kMyPictures = 506;
inline constexpr int kMyDocuments = 507;
inline constexpr int kRecentDocuments = 508;
inline constexpr int kDesktop = 509;
inline constexpr int kExit = 510;
inline constexpr int kHelpMenu = 511;
inline constexpr int kSiteItem = 512;
inline constexpr int kForumItem = 513;
inline constexpr int kAboutItem = 514;
inline constexpr int kOptions = 516;  // also the options page's tab
inline constexpr int kNoEnlarge = 517;
inline constexpr int kKeepGifAnimation = 518;
inline constexpr int kAdaptiveGifPalette = 519;
inline constexpr int kPhotoMetadata = 520;
inline constexpr int kKeepFileDate = 521;
// The visible resize controls, the banner and the status bar
inline constexpr int kNewSize = 530;
inline constexpr int kFast = 531;
inline constexpr int kSlow = 532;
inline constexpr int kResize = 533;
inline constexpr int kNotice = 534;
inline constexpr int kBannerTip = 535;
inline constexpr int kCreditLine = 536;
// Message boxes, the size panel, reports in the status bar
inline constexpr int kInformation = 540;
inline constexpr int kAboutBox = 541;  // the version as %1
inline constexpr int kVisitSite = 542;
inline constexpr int kOk = 543;
inline constexpr int kCancel = 544;
inline constexpr int kConfirm = 545;
inline constexpr int kNotEnlarged = 546;
inline constexpr int kReportSeparator = 547;
inline constexpr int kUnreadablePicture = 548;  // the preview and the size panel
inline constexpr int kTooLarge = 549;           // the size panel's mark of an output past the ceiling
// The tools menu
inline constexpr int kToolsMenu = 570;
inline constexpr int kRotateMenu = 571;
inline constexpr int kRotateRight = 572;
inline constexpr int kRotateLeft = 573;
inline constexpr int kRotateHalf = 574;
inline constexpr int kJpegQualityItem = 575;
inline constexpr int kGrayscaleItem = 576;
inline constexpr int kJpegQualityAsk = 577;
// Running a batch: the resize button as its stop, a failing file and the three answers, the
// summary, the failed files, where outputs go, and undoing the last batch
inline constexpr int kStop = 580;
inline constexpr int kFailure = 581;  // "<folder>/<name>: <reason>" as %1 and %2
inline constexpr int kSkip = 582;
inline constexpr int kSkipAll = 583;
inline constexpr int kSummary = 584;  // written, skipped, failed as %1, %2, %3
inline constexpr int kFailedFiles = 585;
inline constexpr int kFailedFilesTitle = 586;
inline constexpr int kClose = 587;
inline constexpr int kOutputPlace = 588;
inline constexpr int kOutputSubfolder = 589;
inline constexpr int kOutputPrefix = 590;
inline constexpr int kOutputReplace = 591;
inline constexpr int kUndo = 592;
inline constexpr int kUndone = 593;  // removed, restored as %1, %2
inline constexpr int kUndoLeft = 594;
inline constexpr int kUndoFailed = 595;
// Output format, file-size ceiling, metadata and never larger: the options menu's items, the
// ceiling's question, and the status bar's count of sources kept
inline constexpr int kOutputFormat = 810;
inline constexpr int kKeepFormat = 811;
inline constexpr int kStripLocation = 812;
inline constexpr int kStripMetadata = 813;
inline constexpr int kNeverLarger = 814;
inline constexpr int kMaxBytesItem = 815;
inline constexpr int kMaxBytesAsk = 816;
inline constexpr int kKeptSources = 817;  // "，%1 个保留原图" after the summary
inline constexpr int kWarnings = 818;     // "，%1 个警告" after the summary
// The options page and the language box
inline constexpr int kSaveMode = 551;
inline constexpr int kSaveWithPrefix = 552;  // to 554, the three modes in order
inline constexpr int kQualityGroup = 555;
inline constexpr int kKeepDateBox = 558;
inline constexpr int kLanguageBox = 559;
inline constexpr int kLanguageBoxSlovak = 560;  // to 563: items 1, 2, 3 and 7 of the box
// Sizes: the size panel's mark of an output cut from the middle of the resized picture; the
// size boxes' tip with the forms a size may take
inline constexpr int kCropped = 800;
inline constexpr int kSizeFormsTip = 801;

}  // namespace velto::text

namespace velto {

inline QString Text(int slot) { return QString::fromStdString(InterfaceText(slot)); }

}  // namespace velto

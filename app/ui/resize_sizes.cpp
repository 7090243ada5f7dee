// TForm1's size panel: the focused picture's size, and what the main resize
// would make of it with the size box and the options as they stand. Only the
// picture's header is read, so that moving through a folder of large
// photographs stays instant.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "app/formats/PictureHeader.h"
#include "app/ResizePlan.h"
#include "app/SizeRequest.h"
#include "app/messages.h"
#include "app/ui/FileListBox.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"
#include "platform/core/Memory.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

QString Dimensions(int width, int height) { return QString("%1 × %2").arg(width).arg(height); }

// A resize no reader of the program could take back: its output, or the picture resampled before
// the middle is cut from it, beyond the pixels or the side a picture may have (README, "What a
// file may cost").
bool PastTheCeiling(const ResizePlan& plan) {
  const ScaledDimensions& size = plan.resized;
  return uint64_t(size.width) * uint64_t(size.height) > kMaxPicturePixels || uint64_t(size.width) > kMaxPictureSide ||
         uint64_t(size.height) > kMaxPictureSide;
}

// The plans of a resize of a picture of upright's size to each size of sizeText. Nothing for a
// text that is no size, or a picture without pixels. Raises nothing.
std::optional<std::vector<ResizePlan>> PlansFor(const PictureHeader& upright, const std::string& sizeText,
                                                bool noEnlarge) {
  try {
    std::vector<ResizePlan> plans;
    for (const SizeRequest& size : ParseSizes(sizeText)) plans.push_back(PlanResize(upright, size, noEnlarge));
    return plans;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The same for a file; nothing also for a file the command does not resize, or a header that
// cannot be read.
std::optional<std::vector<ResizePlan>> PlansFor(BatchCommand command, const std::string& file,
                                                const std::string& sizeText, bool honourPhotoMetadata,
                                                bool noEnlarge) {
  const PictureFormat* format = ResizedFormat(command, file);
  const std::optional<PictureHeader> header = format ? ReadPictureHeader(file, *format) : std::nullopt;
  if (!header) return std::nullopt;
  return PlansFor(header->Upright(honourPhotoMetadata), sizeText, noEnlarge);
}

// One output's size with its marks: "640 × 480", "1200 × 1200 (裁剪)", "90000 × 67500 (太大)".
QString OutputText(const ResizePlan& plan) {
  QString text = Dimensions(plan.output.width, plan.output.height);
  if (plan.Cropped()) text += " (" + Text(text::kCropped) + ")";
  return PastTheCeiling(plan) ? text + " (" + Text(text::kTooLarge) + ")" : text;
}

// "4000 × 3000 → 640 × 480", "300 × 200 (不放大)", for several sizes each output
// in order ("4000 × 3000 → 1920 × 1440; 640 × 480", a passed-over one as the
// picture's size marked 不放大); the picture's size alone while the size box
// holds no valid size; for a picture whose header cannot be read, that it
// cannot be read.
QString SizesText(const std::string& file, const std::string& sizeText, bool honourPhotoMetadata, bool noEnlarge) {
  const PictureFormat* format = ResizedFormat(BatchCommand::MainResize, file);
  if (!format) return {};
  const std::optional<PictureHeader> header = ReadPictureHeader(file, *format);
  if (!header) return Text(text::kUnreadablePicture);
  const PictureHeader upright = header->Upright(honourPhotoMetadata);
  const QString source = Dimensions(upright.width, upright.height);
  const std::optional<std::vector<ResizePlan>> plans = PlansFor(upright, sizeText, noEnlarge);
  if (!plans) return source;  // no valid size, or a picture without pixels
  const QString notEnlarged = " (" + Text(text::kNotEnlarged) + ")";
  if (plans->size() == 1 && plans->front().passedOver) return source + notEnlarged;
  QStringList outputs;
  for (const ResizePlan& plan : *plans) outputs << (plan.passedOver ? source + notEnlarged : OutputText(plan));
  return source + " → " + outputs.join(Text(text::kReportSeparator));
}

}  // namespace

bool TForm1::SizeWithinCeiling(BatchCommand command) {
  const std::map<BatchCommand, const QLineEdit*> sizeBoxes = {{BatchCommand::MainResize, Edit5},
                                                              {BatchCommand::GifTabResize, Edit1},
                                                              {BatchCommand::JpgTabResize, Edit2},
                                                              {BatchCommand::BmpTabResize, Edit3}};
  const auto box = sizeBoxes.find(command);
  if (box == sizeBoxes.end()) return true;
  const std::string sizeText = box->second->text().toStdString();
  const QDir folder(FileListBox10->Directory());
  for (const QListWidgetItem* item : FileListBox10->selectedItems()) {
    const std::string file = QFile::encodeName(folder.absoluteFilePath(item->text())).toStdString();
    const std::optional<std::vector<ResizePlan>> plans =
        PlansFor(command, file, sizeText, PhotoMetadata1->isChecked(), NoEnlarge1->isChecked());
    for (const ResizePlan& plan : plans.value_or(std::vector<ResizePlan>()))
      if (!plan.passedOver && PastTheCeiling(plan)) {
        ShowError(QString::fromStdString(Format(appmsg::kSizeTooLarge, sizeText, item->text().toStdString())));
        return false;
      }
  }
  return true;
}

void TForm1::UpdateSizePanel() {
  const QListWidgetItem* focused = FileListBox10->currentItem();
  const QString file = focused ? QDir(FileListBox10->Directory()).filePath(focused->text()) : QString();
  SizePanel->setText(file.isEmpty() ? QString()
                                    : SizesText(QFile::encodeName(file).toStdString(), Edit5->text().toStdString(),
                                                PhotoMetadata1->isChecked(), NoEnlarge1->isChecked()));
}

}  // namespace velto

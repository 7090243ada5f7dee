// TForm1's size panel: the focused picture's size, and what the main resize
// would make of it with the size box and the options as they stand. Only the
// picture's header is read, so that moving through a folder of large
// photographs stays instant.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <exception>
#include <map>

#include "app/formats/PictureHeader.h"
#include "app/ResizePlan.h"
#include "app/messages.h"
#include "app/ui/FileListBox.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"
#include "platform/core/Memory.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

QString Dimensions(int width, int height) { return QString("%1 × %2").arg(width).arg(height); }

// An output no reader of the program could take back: beyond the pixels or the side a picture may
// have (README, "What a file may cost").
bool PastTheCeiling(const ScaledDimensions& output) {
  return uint64_t(output.width) * uint64_t(output.height) > kMaxPicturePixels ||
         uint64_t(output.width) > kMaxPictureSide || uint64_t(output.height) > kMaxPictureSide;
}

// The plan of a resize of the file to sizeText; nothing for a file the command does not resize,
// a header that cannot be read, or no valid size. Raises nothing.
std::optional<ResizePlan> PlanFor(BatchCommand command, const std::string& file, const std::string& sizeText,
                                  bool honourPhotoMetadata, bool noEnlarge) {
  const PictureFormat* format = ResizedFormat(command, file);
  const std::optional<PictureHeader> header = format ? ReadPictureHeader(file, *format) : std::nullopt;
  if (!header) return std::nullopt;
  try {
    return PlanResize(header->Upright(honourPhotoMetadata), TargetSize(sizeText), noEnlarge);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// "4000 × 3000 → 640 × 480", "300 × 200 (不放大)", the picture's size alone
// while the size box holds no valid size; for a picture whose header cannot be
// read, that it cannot be read.
QString SizesText(const std::string& file, const std::string& sizeText, bool honourPhotoMetadata, bool noEnlarge) {
  const PictureFormat* format = ResizedFormat(BatchCommand::MainResize, file);
  if (!format) return {};
  const std::optional<PictureHeader> header = ReadPictureHeader(file, *format);
  if (!header) return Text(text::kUnreadablePicture);
  const PictureHeader upright = header->Upright(honourPhotoMetadata);
  const QString source = Dimensions(upright.width, upright.height);
  try {
    const ResizePlan plan = PlanResize(upright, TargetSize(sizeText), noEnlarge);
    if (plan.passedOver) return source + " (" + Text(text::kNotEnlarged) + ")";
    const QString output = source + " → " + Dimensions(plan.output.width, plan.output.height);
    return PastTheCeiling(plan.output) ? output + " (" + Text(text::kTooLarge) + ")" : output;
  } catch (const std::exception&) {
    return source;  // no valid size, or a picture without pixels
  }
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
    const std::optional<ResizePlan> plan =
        PlanFor(command, file, sizeText, PhotoMetadata1->isChecked(), NoEnlarge1->isChecked());
    if (plan && !plan->passedOver && PastTheCeiling(plan->output)) {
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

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

#include "app/PictureHeader.h"
#include "app/ResizePlan.h"
#include "app/ui/FileListBox.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"

namespace velto {

namespace {

QString Dimensions(int width, int height) { return QString("%1 × %2").arg(width).arg(height); }

// "4000 × 3000 → 640 × 480", "300 × 200 (不放大)", the picture's size alone
// while the size box holds no valid size; for a picture whose header cannot be
// read, that it cannot be read.
QString SizesText(const std::string& file, const std::string& sizeText, bool honourPhotoMetadata, bool noEnlarge) {
  const std::optional<PictureFormat> format = ResizedFormat(BatchCommand::MainResize, file);
  if (!format) return {};
  const std::optional<PictureHeader> header = ReadPictureHeader(file, *format);
  if (!header) return Text(text::kUnreadablePicture);
  const PictureHeader upright = header->Upright(honourPhotoMetadata);
  const QString source = Dimensions(upright.width, upright.height);
  try {
    const ResizePlan plan = PlanResize(upright, TargetSize(sizeText), noEnlarge);
    if (plan.passedOver) return source + " (" + Text(text::kNotEnlarged) + ")";
    return source + " → " + Dimensions(plan.output.width, plan.output.height);
  } catch (const std::exception&) {
    return source;  // no valid size, or a picture without pixels
  }
}

}  // namespace

void TForm1::UpdateSizePanel() {
  const QListWidgetItem* focused = FileListBox10->currentItem();
  const QString file = focused ? QDir(FileListBox10->Directory()).filePath(focused->text()) : QString();
  SizePanel->setText(file.isEmpty() ? QString()
                                    : SizesText(QFile::encodeName(file).toStdString(), Edit5->text().toStdString(),
                                                PhotoMetadata1->isChecked(), NoEnlarge1->isChecked()));
}

}  // namespace velto

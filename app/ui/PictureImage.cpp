#include "app/ui/PictureImage.h"

#include <QFile>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

namespace velto {

QImage LoadPictureImage(const QString& fileName) {
  TPicture picture;
  picture.LoadFromFile(QFile::encodeName(fileName).toStdString());
  TGraphic* graphic = picture.Graphic();
  if (!graphic || graphic->Empty()) return QImage();

  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(graphic->Width(), graphic->Height());
  bitmap.Canvas().Draw(0, 0, *graphic);
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);

  const Dib& dib = bitmap.Image();
  const QImage view(dib.pixels.data(), dib.width, dib.height, static_cast<qsizetype>(dib.RowBytes()),
                    QImage::Format_BGR888);
  return view.copy();  // the bitmap's memory goes with it
}

}  // namespace velto

#include "app/ui/PictureImage.h"

#include <QFile>

#include "app/formats/PictureFormats.h"
#include "app/workers/koda.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PictureCodec.h"
#include "platform/graphics/PixelConvert.h"
#include "platform/graphics/StretchBlt.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/jpeg/Orientation.h"

namespace velto {

namespace {

std::unique_ptr<TPicture> LoadPicture(const QString& fileName) {
  auto picture = std::make_unique<TPicture>();
  picture->LoadFromFile(QFile::encodeName(fileName).toStdString());
  return picture;
}

// The graphic rendered for a view that shows shownPixels of it: a JPEG decoded at the scale that
// covers them (Width and Height follow the scale), anything else at its own size.
QImage RenderCovering(TGraphic& graphic, QSize shownPixels) {
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(&graphic))
    jpeg->SetScale(jpeg->ScaleCovering(shownPixels.width(), shownPixels.height()));
  // The first frame, drawn on the spot: an animation's painter would wait for the interface
  // thread, and the preview is rendered on a thread of its own.
  if (auto* gif = dynamic_cast<TGIFImage*>(&graphic)) gif->PaintFlags &= ~paintAnimated;
  return RenderGraphic(graphic);
}

QImage ImageOf(const Dib& dib) {
  const QImage view(dib.pixels.data(), dib.width, dib.height, static_cast<qsizetype>(dib.RowBytes()),
                    QImage::Format_BGR888);
  return view.copy();  // the raster's memory goes with it
}

// A file's rows with the EXIF orientation that turns them upright (when photos are turned).
struct UprightRows {
  std::unique_ptr<RowSource> rows;
  int orientation = 1;

  QSize Size() const {
    const QSize stored(rows->Width(), rows->Height());
    return OrientationSwapsSides(orientation) ? stored.transposed() : stored;
  }
};

UprightRows OpenRows(const std::string& path, const PictureFormat& format) {
  UprightRows file{format.openRows(path)};
  if (auto* reader = dynamic_cast<PictureReader*>(file.rows.get()); reader && koda::HonoursPhotoMetadata())
    file.orientation = reader->Info().orientation;
  return file;
}

// The rows at the size shown, upright: only the rows under the shown pixels' centres are read,
// the others passed over, and a decoder that scales by itself (WebP) is asked to. A large BMP or
// PNG costs about what the preview shows instead of a whole picture. Transparent pixels are shown
// over white.
QImage PickRows(UprightRows file, QSize shownPixels) {
  QSize stored = shownPixels.boundedTo(file.Size()).expandedTo(QSize(1, 1));
  if (OrientationSwapsSides(file.orientation)) stored.transpose();
  if (auto* reader = dynamic_cast<PictureReader*>(file.rows.get()))
    reader->DecodeScaledTo(stored.width(), stored.height());
  Dib picked;
  picked.Allocate(stored.width(), stored.height(), FormatOfRows(*file.rows));
  StretchNearest(*file.rows, picked);
  if (picked.format == DibFormat::Bgra32) picked = OverWhite(picked);
  return ImageOf(file.orientation == 1 ? picked : UprightDib(picked, file.orientation));
}

}  // namespace

QImage RenderGraphic(TGraphic& graphic) {
  if (graphic.Empty()) return QImage();
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(graphic.Width(), graphic.Height());
  bitmap.Canvas().Draw(0, 0, graphic);
  if (bitmap.PixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);

  return ImageOf(bitmap.Image());
}

TShrunkPicture::TShrunkPicture() = default;
TShrunkPicture::~TShrunkPicture() = default;

void TShrunkPicture::Load(const QString& fileName, const std::function<QSize(QSize)>& shownPixels) {
  const std::string path = QFile::encodeName(fileName).toStdString();
  if (const PictureFormat* format = FormatOfFile(path); format && format->openRows) {
    UprightRows file = OpenRows(path, *format);
    const QSize size = file.Size();
    Show(size, PickRows(std::move(file), shownPixels(size)),
         [path, format](QSize shown) { return PickRows(OpenRows(path, *format), shown); });
    return;
  }
  std::shared_ptr<TPicture> picture = LoadPicture(fileName);
  TGraphic* graphic = picture->Graphic();
  // A JPEG's size is read from its header, before anything is decoded.
  const QSize size = graphic ? QSize(graphic->Width(), graphic->Height()) : QSize(0, 0);
  Show(size, graphic ? RenderCovering(*graphic, shownPixels(size)) : QImage(),
       [picture](QSize shown) { return RenderCovering(*picture->Graphic(), shown); });
}

void TShrunkPicture::Show(QSize size, const QImage& image, std::function<QImage(QSize)> rerender) {
  rerender_ = image.size() != size ? std::move(rerender) : nullptr;
  size_ = size;
  image_ = image;
}

bool TShrunkPicture::Cover(QSize shownPixels) {
  if (!rerender_ || (image_.width() >= shownPixels.width() && image_.height() >= shownPixels.height())) return false;
  try {
    image_ = rerender_(shownPixels);
  } catch (const std::exception&) {
    return false;  // the smaller image still shows the picture
  }
  if (image_.size() == size_) rerender_ = nullptr;
  return true;
}

TLivePicture::TLivePicture(std::function<void(const QImage&)> onChange) : onChange_(std::move(onChange)) {
  // A frame changes the picture several times over; one repaint after them is enough.
  repaint_.setSingleShot(true);
  repaint_.setInterval(0);
  QObject::connect(&repaint_, &QTimer::timeout, [this] {
    if (picture_ && picture_->Graphic()) onChange_(RenderGraphic(*picture_->Graphic()));
  });
}

TLivePicture::~TLivePicture() = default;

QImage TLivePicture::Load(const QString& fileName) {
  std::unique_ptr<TPicture> loaded = LoadPicture(fileName);
  picture_ = std::move(loaded);  // the previous picture stops its painters as it goes
  TGraphic* graphic = picture_->Graphic();
  if (!graphic) return QImage();
  const QImage first = RenderGraphic(*graphic);
  // Changes from here on come from a painter's calls, run on this thread between events.
  graphic->OnChange = [this](TPersistent*) { repaint_.start(); };
  return first;
}

void TLivePicture::Clear() {
  repaint_.stop();
  picture_.reset();
}

bool TLivePicture::Animating() {
  auto* gif = picture_ ? dynamic_cast<TGIFImage*>(picture_->Graphic()) : nullptr;
  return gif && !TLockedList<TGIFPainter>(gif->ActivePainters()).Items().empty();
}

}  // namespace velto

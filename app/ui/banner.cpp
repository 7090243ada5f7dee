/*
 * Paints the program's banner and window icon at run time with QPainter. Both use DrawEmblem,
 * which scales two photograph-like frames to any square side, so the banner's 54-pixel emblem and
 * the icon's 16 to 64 pixel sizes all come from one drawing.
 */
#include "app/ui/banner.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kSky(0x8f, 0xc4, 0xf0);
const QColor kSun(0xff, 0xc8, 0x3c);

// Two pictures, a large one behind and a smaller copy in front, within a square of side s.
void DrawEmblem(QPainter& painter, QPointF origin, qreal s) {
  // Saving and restoring the painter keeps the translation, antialiasing, pen and brush set here
  // out of whatever the caller draws next.
  painter.save();
  painter.translate(origin);
  painter.setRenderHint(QPainter::Antialiasing);
  // Example for s = 54: the back frame is about 42.1 by 33.5; the front starts at 20.5, 22.7 and
  // spans 30.2 by 23.8. It ends near 50.8, 46.4, inside the square and over the back frame's lower
  // right.
  const QRectF back(0, 0, s * 0.78, s * 0.62);
  const QRectF front(s * 0.38, s * 0.42, s * 0.56, s * 0.44);
  for (const QRectF& frame : {back, front}) {
    painter.setPen(QPen(Qt::white, s / 24));
    painter.setBrush(kSky);
    painter.drawRect(frame);
    // A hill and a sun, so the frames read as photographs.
    QPainterPath hill;
    hill.moveTo(frame.bottomLeft());
    hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
    hill.lineTo(frame.left() + frame.width() * 0.65, frame.top() + frame.height() * 0.7);
    hill.lineTo(frame.left() + frame.width() * 0.8, frame.top() + frame.height() * 0.55);
    hill.lineTo(frame.bottomRight());
    hill.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNavy.lighter(180));
    painter.drawPath(hill);
    painter.setBrush(kSun);
    const qreal r = frame.height() * 0.12;
    painter.drawEllipse(QPointF(frame.right() - frame.width() * 0.2, frame.top() + frame.height() * 0.28), r, r);
  }
  painter.restore();
}

}  // namespace

QPixmap BannerPicture() {
  // 360 wide and kBannerHeight (70) tall. The emblem placed at y = 8 with side 54 ends at 62,
  // inside the height.
  QPixmap picture(360, kBannerHeight);
  picture.fill(kNavy);
  QPainter painter(&picture);
  DrawEmblem(painter, QPointF(12, 8), 54);
  painter.setPen(Qt::white);
  QFont title("DejaVu Sans");
  title.setPixelSize(24);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRectF(80, 10, 280, 30), Qt::AlignLeft | Qt::AlignVCenter, "Velto Image Resizer");
  QFont subtitle("DejaVu Sans");
  subtitle.setPixelSize(12);
  painter.setFont(subtitle);
  painter.setPen(kSky);
  painter.drawText(QRectF(82, 40, 280, 20), Qt::AlignLeft | Qt::AlignVCenter, "JPEG · GIF · BMP");
  return picture;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int side : {16, 32, 48, 64}) {
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNavy);
    // The corner radius is a sixth of the side. The emblem is inset by 8% and 10% and drawn at 84%
    // of the side, so it stays inside the rounded square.
    painter.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
    DrawEmblem(painter, QPointF(side * 0.08, side * 0.1), side * 0.84);
    // One pixmap is added per side, so QIcon can pick the closest size wherever the icon is shown.
    icon.addPixmap(picture);
  }
  return icon;
}

}  // namespace velto

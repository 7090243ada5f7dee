#pragma once
// What the preview and the viewer show: a file loaded through TPicture, which picks the graphic by
// the file's extension, painted at its own size into an image Qt can draw.

#include <QImage>
#include <QString>

namespace velto {

// Raises the loader's exception when the extension is unknown or the file cannot be read or
// decoded.
QImage LoadPictureImage(const QString& fileName);

}  // namespace velto

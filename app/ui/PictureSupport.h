#pragma once
// What the windows need before they show pictures: the JPEG graphic (photos turned upright by
// their EXIF orientation) and the GIF graphic registered with the picture loader, and the main
// thread woken through Qt's event loop whenever a GIF painter thread hands it a call.

namespace velto {

void InstallPictureSupport();

}  // namespace velto

#include "app/ui/PictureSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/formats/CodecGraphic.h"
#include "gif/GIFRegistration.h"
#include "platform/jpeg/JPEGImage.h"
#include "platform/thread/Thread.h"

namespace velto {

void InstallPictureSupport() {
  RegisterJPEGImage(/*useMetadata=*/true);
  RegisterGIFImage();
  RegisterCodecPictures();
  // Called on the painter's thread: the queued call runs CheckSynchronize on the main thread.
  SetWakeMainThread([] {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  });
}

}  // namespace velto

/*
 * Opens web addresses and local files with the desktop's default handler; neither function checks
 * openUrl's result.
 */
#include "app/ui/links.h"

#include <QDesktopServices>
#include <QUrl>

namespace velto {

void OpenAddress(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

void OpenLocalFile(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

}  // namespace velto

#pragma once
// The program's own pictures, drawn rather than shipped: the banner across the top of the main
// window and the window icon.

#include <QIcon>
#include <QPixmap>

namespace velto {

inline constexpr int kBannerHeight = 70;

// The emblem (two stacked pictures, the front one smaller) and the program's name, white on navy.
QPixmap BannerPicture();
QIcon ProgramIcon();

}  // namespace velto

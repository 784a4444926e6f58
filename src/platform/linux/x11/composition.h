#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

#include "platform/DesktopWallpaper.h"
#include "platform/linux/x11/picture_file.h"

namespace pictoday::wallpaper {

// Where a centred picture's top-left corner goes on a monitor.
QPoint CentredCorner(const QRect& monitor, const QSize& picture);

// What of a picture shows on the screen, in the picture's coordinates: the
// first screenful of tiles, or the middle of it on each monitor.
QRect ShownPart(const QSize& picture, WallpaperStyle style, const QSize& screen,
                const std::vector<QRect>& monitors);

// The root window's picture: the part tiled from the top-left corner, or
// centred on each monitor over the desktop colour.
QImage Compose(const PictureFile::Part& part, WallpaperStyle style, const QSize& size,
               const std::vector<QRect>& monitors);

} // namespace pictoday::wallpaper

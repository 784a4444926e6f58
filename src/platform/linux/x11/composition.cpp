#include "platform/linux/x11/composition.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

#include "platform/DesktopWallpaper.h"

namespace pictoday::wallpaper {

QPoint CentredCorner(const QRect& monitor, const QSize& picture)
{
    return {monitor.x() + (monitor.width() - picture.width()) / 2,
            monitor.y() + (monitor.height() - picture.height()) / 2};
}

QRect ShownPart(const QSize& picture, WallpaperStyle style, const QSize& screen,
                const std::vector<QRect>& monitors)
{
    if (style == WallpaperStyle::Tiled)
        return QRect(QPoint(0, 0), screen);
    QRect shown;
    for (const QRect& monitor : monitors)
        shown |=
            monitor.translated(-CentredCorner(monitor, picture)) & QRect(QPoint(0, 0), picture);
    return shown;
}

QImage Compose(const PictureFile::Part& part, WallpaperStyle style, const QSize& size,
               const std::vector<QRect>& monitors)
{
    const QImage& pixels = part.pixels;
    // A part the size of the screen, on one screen-sized monitor or tiled,
    // is its own canvas: no full-screen copy to paint it into.
    const QRect whole(QPoint(0, 0), size);
    if (pixels.format() == QImage::Format_RGB32 && pixels.size() == size &&
        (style == WallpaperStyle::Tiled ||
         std::all_of(monitors.begin(), monitors.end(), [&](const QRect& monitor) {
             return monitor == whole && CentredCorner(monitor, part.size) + part.origin == QPoint();
         })))
        return pixels;
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(QColor::fromRgb(kDesktopColour));
    QPainter painter(&canvas);
    if (style == WallpaperStyle::Tiled) {
        // A texture brush starts at the origin: tiles from the top-left
        // corner. The part is the whole first tile, or more than shows.
        painter.fillRect(canvas.rect(), QBrush(pixels));
    } else {
        for (const QRect& monitor : monitors) {
            painter.setClipRect(monitor);
            painter.drawImage(CentredCorner(monitor, part.size) + part.origin, pixels);
        }
    }
    painter.end();
    return canvas;
}

} // namespace pictoday::wallpaper

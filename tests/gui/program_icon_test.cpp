#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include "app/ProgramIcon.h"

using namespace pictoday;

// The window, the tray and the About window show packaging/pictoday.svg as
// rsvg-convert renders it, decoded here by the toolkit's own PNG reader
// rather than by the build's converter.
TEST(ProgramIcon, IsTheSvgAsRenderedAtEverySizeItCarries)
{
    const QIcon icon = ProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    for (const QSize& size : sizes) {
        const QImage want =
            QImage(QStringLiteral(PICTODAY_ICON_PNGS "/%1x%1/pictoday.png").arg(size.width()))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(want.isNull()) << size.width();
        const QImage got =
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(got == want) << size.width();
    }
}

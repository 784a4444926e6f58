#include "app/ProgramIcon.h"

#include "app/IconWords.h"

#include <QImage>
#include <QPixmap>

namespace pictoday {

// The words are the renderings of packaging/pictoday.svg, made at build time:
// views of them need no image decoder, so the icon costs no plugin search.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const icon_words::Image& image : icon_words::kImages) {
        const QImage view(reinterpret_cast<const uchar*>(image.words), image.size, image.size,
                          QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(view));
    }
    return icon;
}

} // namespace pictoday

#pragma once
#include <QGroupBox>

namespace pictoday {

// Group captions sit on the frame line, whatever the desktop's style, so
// that the fixed layout inside the boxes holds. Set on each box alone: a
// style sheet costs memory in every widget it reaches.
inline void SetCaptionOnFrame(QGroupBox& box)
{
    box.setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
}

} // namespace pictoday

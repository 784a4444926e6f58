#include "app/QtScreenCursor.h"

#include <QApplication>

namespace pictoday {

void QtScreenCursor::SetCursor(TCursor cursor)
{
    if (cursor == current_)
        return;
    if (current_ != crDefault)
        QApplication::restoreOverrideCursor();
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (cursor == crHandPoint)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    else if (cursor != crDefault)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    current_ = cursor;
}

} // namespace pictoday

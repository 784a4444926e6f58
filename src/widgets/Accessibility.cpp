#include "widgets/Accessibility.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QTableView>

#include "widgets/AccessibleCalendar.h"
#include "widgets/MonthCalendar.h"
#include "widgets/ToolBar.h"
#include "widgets/URLLabel.h"

namespace pictoday {

namespace {

class TAccessibleLink : public QAccessibleWidget {
public:
    explicit TAccessibleLink(TURLLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return t == QAccessible::Name && own.isEmpty() ? Label()->text() : own;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            Label()->Open();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TURLLabel* Label() const { return static_cast<TURLLabel*>(widget()); }
};

TMonthCalendar* CalendarOfGrid(QObject* object)
{
    auto* view = qobject_cast<QTableView*>(object);
    if (!view || view->objectName() != QLatin1String("qt_calendar_calendarview"))
        return nullptr;
    for (QObject* up = view->parent(); up; up = up->parent())
        if (auto* calendar = qobject_cast<TMonthCalendar*>(up))
            return calendar;
    return nullptr;
}

// Asked for each class of an object, its own first, before the toolkit's
// own factory.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* link = qobject_cast<TURLLabel*>(widget))
        return new TAccessibleLink(link);
    if (qobject_cast<TToolBar*>(widget))
        return new QAccessibleWidget(widget, QAccessible::ToolBar);
    if (TMonthCalendar* calendar = CalendarOfGrid(widget))
        return new TAccessibleDayGrid(static_cast<QTableView*>(widget), calendar);
    // The toolkit calls a plain window a filler and a plain frame a window
    // frame; a reader wants the first as a window and the second as a panel.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("QFrame"))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

} // namespace pictoday

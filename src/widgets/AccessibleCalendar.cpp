/*
 * Answers accessibility queries for the calendar's month table, working out names, places and
 * states from the live view and calendar when asked. The grid makes a cell on demand in child(),
 * registers it with QAccessible and keeps just its id; hit tests and focus queries turn a model
 * index into a slot number and take the same path. The guarded pointers go null with the widgets,
 * after which the grid reports no children and its cells turn invalid.
 */
#include "widgets/AccessibleCalendar.h"

#include <QLocale>
#include <QTableView>
#include <QWindow>

#include "widgets/MonthCalendar.h"

namespace pictoday {

namespace {

// One cell of the grid: a day name in the first row, a date below it; or,
// in a place of the hidden headers (row or column -1), a hidden filler.
class TAccessibleDayCell : public QAccessibleInterface {
public:
    TAccessibleDayCell(QTableView* view, TMonthCalendar* calendar, int row, int column)
        : view_(view), calendar_(calendar), row_(row), column_(column)
    {
    }

    bool isValid() const override { return view_ && calendar_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override
    {
        // Tested before the row, because slot 8 is row 0, column -1 and would otherwise pass for a
        // column header.
        if (Filler())
            return QAccessible::Client;
        return row_ == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid() || Filler())
            return {};
        const QLocale locale = calendar_->locale();
        if (row_ == 0) {
            // Qt numbers days 1 (Monday) to 7 (Sunday). With Sunday first, column 0 gives (7 - 1 +
            // 0) % 7 + 1 = 7 and column 1 wraps round to 1.
            const int day = (int(calendar_->firstDayOfWeek()) - 1 + column_) % 7 + 1;
            return locale.dayName(day, QLocale::LongFormat);
        }
        const QDate date = Date();
        QString name = locale.toString(date, QLocale::LongFormat);
        if (date == calendar_->Today())
            name += QStringLiteral(", today");
        return name;
    }

    QRect rect() const override
    {
        if (!isValid() || Filler())
            return {};
        // visualRect answers in viewport coordinates, but accessibility rectangles are in screen
        // coordinates.
        const QRect cell = view_->visualRect(view_->model()->index(row_, column_));
        return QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (Filler()) {
            st.invisible = true;
            return st;
        }
        if (!isValid() || row_ == 0)
            return st;
        st.selectable = true;
        st.focusable = true;
        if (Date() == calendar_->selectedDate()) {
            st.selected = true;
            st.focused = view_->hasFocus();
        }
        return st;
    }

private:
    bool Filler() const { return row_ < 0 || column_ < 0; }
    // Dereferences both pointers, so callers check isValid() first.
    QDate Date() const { return TAccessibleDayGrid::DateAt(*view_, *calendar_, row_, column_); }

    QPointer<QTableView> view_;
    QPointer<TMonthCalendar> calendar_;
    int row_, column_;
};

} // namespace

TAccessibleDayGrid::TAccessibleDayGrid(QTableView* view, TMonthCalendar* calendar)
    : QAccessibleWidget(view, QAccessible::Table), view_(view), calendar_(calendar)
{
}

TAccessibleDayGrid::~TAccessibleDayGrid()
{
    // The registered cells belong to QAccessible's cache and are released by id; 0 marks a slot
    // with no cell.
    for (QAccessible::Id id : cells_)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

QDate TAccessibleDayGrid::DateAt(const QTableView& view, const TMonthCalendar& calendar, int row,
                                 int column)
{
    if (row < 1)
        return {};
    // The grid shows the day's number; the first row may hold the end of
    // the month before, the last two the start of the month after.
    const int day = view.model()->index(row, column).data().toInt();
    // The shown month has no day above 14 in rows 1 and 2, and none below 15 from row 5 on. With
    // January 2027 shown and Monday first, row 1 starts with 28, read as 28 December 2026, and row
    // 6 with 1, read as 1 February 2027.
    QDate month(calendar.yearShown(), calendar.monthShown(), 1);
    if (row <= 2 && day > 14)
        month = month.addMonths(-1);
    else if (row >= 5 && day < 15)
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

// Deletes the cell objects, so a pointer got from child() does not outlive a change of month or
// day. Needs a live calendar_, which child() ensures through childCount().
void TAccessibleDayGrid::DropCellsIfStale() const
{
    const QDate shown(calendar_->yearShown(), calendar_->monthShown(), 1);
    if (shown == namedFor_ && calendar_->Today() == todayFor_)
        return;
    for (QAccessible::Id& id : cells_) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
        id = 0;
    }
    namedFor_ = shown;
    todayFor_ = calendar_->Today();
}

QString TAccessibleDayGrid::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !calendar_)
        return QAccessibleWidget::text(t);
    const QLocale locale = calendar_->locale();
    return locale.standaloneMonthName(calendar_->monthShown()) + QLatin1Char(' ') +
           QString::number(calendar_->yearShown());
}

int TAccessibleDayGrid::childCount() const
{
    return view_ && calendar_ ? kSlots : 0;
}

QAccessibleInterface* TAccessibleDayGrid::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    DropCellsIfStale();
    QAccessible::Id& id = cells_[std::size_t(index)];
    // Undoes SlotOf: slot 28 gives row 28 / 8 - 1 = 2 and column 28 % 8 - 1 = 3.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new TAccessibleDayCell(
            view_, calendar_, index / (kColumns + 1) - 1, index % (kColumns + 1) - 1));
    return QAccessible::accessibleInterface(id);
}

int TAccessibleDayGrid::indexOfChild(const QAccessibleInterface* child) const
{
    // Compares with cells already made and creates none, so an unknown interface gives -1.
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i] && QAccessible::accessibleInterface(cells_[i]) == child)
            return int(i);
    return -1;
}

int TAccessibleDayGrid::SlotOf(const QModelIndex& index)
{
    return (index.row() + 1) * (kColumns + 1) + index.column() + 1;
}

QAccessibleInterface* TAccessibleDayGrid::childAt(int x, int y) const
{
    if (!view_)
        return nullptr;
    // indexAt expects viewport coordinates; a point outside the cells gives an invalid index and
    // so no child.
    const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(SlotOf(index)) : nullptr;
}

QAccessibleInterface* TAccessibleDayGrid::focusChild() const
{
    if (!view_ || !view_->hasFocus())
        return nullptr;
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? child(SlotOf(current)) : nullptr;
}

} // namespace pictoday

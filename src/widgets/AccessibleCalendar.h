#pragma once
#include <QAccessibleWidget>
#include <QDate>
#include <QPointer>
#include <array>

class QTableView;

namespace pictoday {

class TMonthCalendar;

// What a screen reader sees of the calendar's grid: a table named after
// the month shown, its first row the day names in full, then one cell per
// day named by its whole date ("Saturday, 2 January 2027"), and ", today"
// after today's. The toolkit's own table says only the day's number.
// Children are numbered as the toolkit numbers a table's in the focus
// events its view sends: first a row for its column headers, and a row
// header before each row. The grid's own headers are hidden, so those
// places hold hidden fillers.
class TAccessibleDayGrid : public QAccessibleWidget {
public:
    TAccessibleDayGrid(QTableView* view, TMonthCalendar* calendar);
    ~TAccessibleDayGrid() override;

    QAccessible::Role role() const override { return QAccessible::Table; }
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The date a cell of the grid shows; invalid for the day names.
    static QDate DateAt(const QTableView& view, const TMonthCalendar& calendar, int row,
                        int column);

private:
    static constexpr int kRows = 7, kColumns = 7;
    static constexpr int kSlots = (kRows + 1) * (kColumns + 1);
    static int SlotOf(const QModelIndex& index);
    void DropCellsIfStale() const;

    QPointer<QTableView> view_;
    QPointer<TMonthCalendar> calendar_;
    // Cells are made when first asked for, and made anew once the month or
    // today has changed, so a reader that keeps names sees the new ones.
    mutable std::array<QAccessible::Id, kSlots> cells_{};
    mutable QDate namedFor_, todayFor_;
};

} // namespace pictoday

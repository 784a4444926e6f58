#pragma once
#include <QCalendarWidget>

namespace pictoday {

// A one-month calendar that circles today and reports:
//  - Click: the left button released over it, after it took the clicked date;
//  - GetMonthInfo: once for each month of a request (the one before, the
//    shown one, the one after) when it first appears and whenever the shown
//    month changes. A keyboard move inside the shown month reports nothing.
// Its navigation bar, day names and six weeks always fit inside its size:
// the cells share what there is, and a font too big for them is drawn
// smaller inside the calendar.
// Return or Enter on a day is the keyboard's click: it reports Click too.
// Weekend days and the ring take colours that stand out from the palette's
// backgrounds.
class TMonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TMonthCalendar(QWidget* parent = nullptr);
    void SetToday(const QDate& today);
    const QDate& Today() const { return today_; }

signals:
    void Click();
    void GetMonthInfo(int month);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RequestMonthInfo(int year, int month);
    void FitToSize();
    void UseFont(const QFont& font);
    bool Fits(const QFont& font) const;
    void NameParts();
    void ColourWeekends();

    QDate today_;
    bool created_ = false;
    bool inRelease_ = false;
    bool fitting_ = false;
    QString fitted_;
};

} // namespace pictoday

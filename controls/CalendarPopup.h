#pragma once
// The date edit's drop-down: one month as 7 x 6 day cells, Sunday first, under a caption with the month
// and year between two arrows; a click on the caption switches to the twelve months. Blocked days (the
// owner's weekday mask and the popup's own holiday list) are dark red, cannot be picked and are stepped
// over. Every change is written into the owner's Date at once; Esc gives back the opening date.

#include "controls/CalendarRules.h"
#include "controls/Popup.h"

#include <QString>
#include <array>

namespace zt::controls {

class TDateEdit;

class TqdCalendarPopup : public TqdPopup {
    Q_OBJECT

public:
    explicit TqdCalendarPopup(TDateEdit *owner);

    // Handed over by the owner before each Popup.
    void SetDate(TDateTime date) { date_ = date; }
    void SetWorkDaysMask(int mask) { workDaysMask_ = mask; }
    // Shows the month of the date, in the day view, the date selected even when it is blocked.
    void Popup();

    bool AddHoliday(TDateTime day) { return holidays_.Add(day); }
    bool RemoveHoliday(TDateTime day) { return holidays_.Remove(day); }
    const HolidayList &Holidays() const { return holidays_; }

    // Moves by months or days, skipping blocked days, and writes the date into the owner. With redraw
    // false the caller repaints.
    void ChangeMonth(int delta, bool redraw);
    void ChangeDay(int delta, bool redraw);

    bool IsMonthView() const { return monthView_; }
    TDateTime CurrentDate() const { return date_; }
    CalendarDay Shown() const { return {year_, month_, day_}; }
    int Selected() const { return selected_; }
    const MonthCells &Cells() const { return cells_; }
    const CalendarGeometry &Geometry() const { return geometry_; }
    QString Caption() const { return caption_; }
    // The colour a cell's number is painted in.
    QColor ColourOf(CellColour colour) const;

protected:
    void RestoreOpeningValue() override;
    void PlainKey(int key) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TDateEdit &owner() const;
    void BuildCells();
    void SetCaption();
    void ShowDayView();
    void ShowMonthView();
    void ClearHotFlags();
    void Repaint(const Rect &r) { update(r.toQRect()); }
    void DrawCaption(QPainter &p);
    void DrawArrows(QPainter &p);
    void DrawDayLetters(QPainter &p, int normalOffset);
    void DrawDayCells(QPainter &p, int normalOffset, int boldOffset);
    void DrawMonthNames(QPainter &p);
    void DrawEtchedLine(QPainter &p, int y);

    CalendarGeometry geometry_;
    std::array<QString, 7> dayLetters_;
    bool captionHot_ = false, prevHot_ = false, nextHot_ = false;
    bool monthView_ = false;
    HolidayList holidays_;
    int selected_ = 1;
    MonthCells cells_{};
    int day_ = 1, month_ = 1, year_ = 2000;
    QString caption_;
    TDateTime orgDate_ = 0;
    TDateTime date_ = 0;
    int workDaysMask_ = 0;
};

}  // namespace zt::controls

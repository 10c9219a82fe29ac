// DayViewQt: the main window's list of one day's calendar items for the current user.
#pragma once

#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <memory>

namespace Omvari {

class Diary;
class DiaryQtData;
class OVCalendar;
class OVCalendarEntry;
class OVCalendarMgrQt;

// Keeps its own calendar of the shown day and fills it from the plan only
// when the plan, the day or the recalculation result changed; between such
// changes a refresh only moves the current-time marker.  Rows carry the
// item's id in role 256 of column 0 and its sequence in role 256 of column 1.
// A selection made in the view lets the refresh that answers it pass, so the
// rows, the selection and the scroll position stay.  The keys move the
// highlight (or the current row alone) as in every tree (id_moved), a click
// or Return chooses (id_selected); either list holds the rows in the order
// shown, and currentEntry is the row one-row actions take.
class DayViewQt : public OVTreeWidgetQt
{
    Q_OBJECT

public:
    // The tree is made without a parent: the window's layout adopts it.
    explicit DayViewQt(QWidget* parent = nullptr);
    ~DayViewQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Shows the calendar manager's current day of plan for userId.
    int fillDay(Diary& plan, OVCalendarMgrQt& calendarMgr, DiaryQtData& data, int userId);
    // Shows the window's selection without emitting a signal, the row of current (of the first
    // pair when current is (-1, -1)) the current one.
    void selectIds(const OVIdList& ids, const OVIdSeq& current = OVIdSeq(-1, -1));

    // The kept items of the shown day.
    OVCalendar& dayCalendar() const;
    // Whether the next refresh only clears the flag.
    bool isSkippingRefresh() const;

signals:
    void id_selected(const Omvari::OVIdList& selected);
    // The highlight or the current row moved by keys or a drag; selected is the rows
    // highlighted now.
    void id_moved(const Omvari::OVIdList& selected);
    void id_triggered(const Omvari::OVIdList& selected);

public slots:
    void selection_changed();
    void highlight_moved();
    void item_triggered(QTreeWidgetItem* item, int column);

private:
    void initView();
    void addRow(const OVCalendarEntry& item, const Diary& plan, const DiaryQtData& data);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

// OVCalendarQt: a calendar window of its own around a calendar manager.
#pragma once

#include "LibGui/qt/kernel/ovmainwindowqt.h"

#include <memory>

class QTabWidget;

namespace Omvari {

class OVCalendarMgrQt;
class OVDate;

// Its commands move its manager's current date; the form is left to its
// creator, which adds its views to tabWidget() and registers them.
class OVCalendarQt : public OVMainWindowQt
{
    Q_OBJECT

public:
    explicit OVCalendarQt(QWidget* parent = nullptr);
    ~OVCalendarQt() override;

    OVCalendarMgrQt& manager() const;
    QTabWidget* tabWidget() const;
    // The page date_selected switches to.
    void setDatePage(int index);

public slots:
    void on_actionNextDay_triggered();
    void on_actionPrevDay_triggered();
    void on_actionNextWeek_triggered();
    void on_actionPrevWeek_triggered();
    void on_actionNextMonth_triggered();
    void on_actionPrevMonth_triggered();
    void on_actionNextYear_triggered();
    void on_actionPrevYear_triggered();
    void on_actionGoToDate_triggered();
    void on_actionToday_triggered();
    void date_selected(const Omvari::OVDate& date);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

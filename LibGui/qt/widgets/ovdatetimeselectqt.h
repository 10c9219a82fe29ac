// OVDateTimeSelectQt: the dialog in which the user picks a day and, optionally, a time of day.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QCalendarWidget;

namespace Omvari {

class OVButtonBoxQt;
class OVDate;
class OVSlotQt;
class OVTimeSelectQt;

// Accepting emits date_selected with the chosen date as "<day> <time>": the
// locale's day format with the year in full, then the time with seconds,
// which the date text parser reads back.
class OVDateTimeSelectQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVDateTimeSelectQt(const OVDate& date, bool editTime, QWidget* parent = nullptr);
    ~OVDateTimeSelectQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // Opens a picker whose date_selected goes to receiver's slot; OVErrC_ok,
    // or the failure to connect or to show it.
    static int openChooser(
        const OVSlotQt& receiver, bool editTime, const OVDate& date, QWidget* parent);
    // The accepted date, or date unchanged for anything but OK.
    static OVDate chooseDate(bool editTime, const OVDate& date, QWidget* parent);

    OVDate date() const;
    QCalendarWidget* calendarWidget() const;
    OVTimeSelectQt* timeEdit() const;
    OVButtonBoxQt* buttonBox() const;

signals:
    void date_selected(const QString& result);

public slots:
    void ok_pressed();
    void cancel_pressed();
    void go_today();
    void do_update();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

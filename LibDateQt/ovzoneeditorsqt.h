// OVTimezoneQt and OVDateRepeatQt: small editors of a zone code and of a repeat rule.
#pragma once

#include "LibDate/date/ovdaterepeat.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

namespace Omvari {

class OVSelectListQt;

// Keep the current zone, local time, or an offset from GMT with or without
// daylight saving.  The result is zone(): the edited code after OK (done
// with 1), the given one after Cancel (done with 0).  An offset that no zone
// has is refused with its reason shown: zone() keeps the last one read, and
// OK does not close until the offset reads or another choice is made.
class OVTimezoneQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVTimezoneQt(int zone, QWidget* parent = nullptr);
    ~OVTimezoneQt() override;

    int load() override;
    int updateZone();
    int zone() const;

public slots:
    void on_keepCurrentCheck_toggled(bool checked);
    void on_localZoneCheck_toggled(bool checked);
    void on_otherZoneCheck_toggled(bool checked);
    void on_offsetField_textChanged(const QString& text);
    void on_dstCheck_toggled(bool checked);
    void on_okButton_pressed();
    void on_cancelButton_pressed();

private:
    // Runs updateZone and ends the slot by the slot rule.
    void zoneChanged();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Every N days, or chosen week days, month days or days of the year: one
// kind at a time.  The rule given is written only on OK.
class OVDateRepeatQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVDateRepeatQt(OVDateRepeat* target, QWidget* parent = nullptr);
    ~OVDateRepeatQt() override;

    int load() override;
    const OVDateRepeat& editRepeat() const;

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_daysField_textChanged(const QString& text);
    void on_weekdayList_selectChanged();
    void on_monthdayList_selectChanged();
    void on_yearList_selectChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

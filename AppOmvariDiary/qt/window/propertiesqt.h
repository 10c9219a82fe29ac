// PropertiesQt: the Preferences page of the settings kept in the plan file: look-ahead and work
// hours.
#pragma once

#include "LibGui/qt/dialogs/ovsettingsqt.h"

#include <memory>

class QLineEdit;

namespace Omvari {

class Diary;

// The look-ahead is shown but not edited here.  The work hours must be a
// number above 0 and at most 24, written with a decimal point whatever the
// user's locale; anything else is refused and nothing is stored.  A value
// equal to the stored one changes nothing and leaves the plan unmodified.
class PropertiesQt : public OVSettingsFormQt
{
    Q_OBJECT

public:
    explicit PropertiesQt(QWidget* parent = nullptr);
    ~PropertiesQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // The plan whose settings the page edits; not owned.  OVErrC_ok.
    int setDiary(Diary* diary);
    int load() override;
    int applySettings() override;

    QLineEdit* lookaheadField() const;
    QLineEdit* workHoursField() const;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

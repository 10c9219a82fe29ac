// WorkTimeDatesQt: a working-time dialog with a start and an end date picked from the day picker.
#pragma once

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

class QString;

namespace Omvari {

class OVLineEditQt;

// Each date field's button opens the day picker on the field's date; the
// day picked arrives at start_chosen or end_chosen.
class WorkTimeDatesQt : public WorkTimeDialogQt
{
    Q_OBJECT

public:
    explicit WorkTimeDatesQt(QWidget* parent);
    ~WorkTimeDatesQt() override;

    virtual OVLineEditQt* startField() const = 0;
    virtual OVLineEditQt* endField() const = 0;

public slots:
    void browse_start();
    void browse_end();
    // The picker's answers.
    virtual void start_chosen(const QString& text) = 0;
    virtual void end_chosen(const QString& text) = 0;
};

} // namespace Omvari

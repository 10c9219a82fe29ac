// The completion adjuster: spent, remaining, total and percentage of a task, edited together.
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Omvari {

namespace {

const char* const captionAdjust = "Adjust Completion";
const char* const answerYes = "Yes#Default#Shortcut:y";

OVDuration readDuration(const QLineEdit* field)
{
    OVDuration duration;
    duration.setText(getLineEditText(field), 0);
    return duration;
}

// A typed percentage outside 0 to 100 would store a negative or runaway
// completion; it is held at the nearer end.
double readPercent(const QLineEdit* field)
{
    return std::clamp(textToDouble(getLineEditText(field), 0.0), 0.0, 100.0);
}

double percentOf(const OVDuration& total, const OVDuration& remaining)
{
    const double whole = total.getTotalSeconds();
    return (whole - remaining.getTotalSeconds()) / whole * 100.0;
}

void showDuration(QLineEdit* field, const OVDuration& duration)
{
    setLineEditText(field, duration.toText(true));
}

} // namespace

struct AdjustCompleteQt::Impl
{
    OVLineEditQt* timeSpentField = nullptr;
    OVLineEditQt* timeRemainingField = nullptr;
    OVLineEditQt* totalDurationField = nullptr;
    OVLineEditQt* percentageField = nullptr;
    Diary* m_diary = nullptr; // the plan whose edit of the task the dialog ends; not owned
    DiaryEntry* m_entry = nullptr; // the task being adjusted; not owned
    QLineEdit* m_lastEdited = nullptr; // the field the user typed in last
    bool m_totalEnabled = true; // the total may be edited
    bool m_totalEdited = false; // the user has typed a total
    bool m_remainingEdited = false; // the user has typed a remaining time
    bool m_switched = false; // run switched the task to manual progress inside the edit
};

AdjustCompleteQt::AdjustCompleteQt(Diary* diary, DiaryEntry* entry, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_entry = entry;
    buildForm();
    initDialog();
    finishSetup();
}

AdjustCompleteQt::~AdjustCompleteQt() = default;

void AdjustCompleteQt::buildForm()
{
    if (objectName().isEmpty())
        setObjectName("AdjustCompleteQt");
    resize(305, 188);
    setWindowIcon(QIcon(":/images/32/AdjustComplete.png"));
    setStyleSheet("background: white");
    setWindowTitle("Adjust Completion");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout", -1);
    shell.column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* grid = new QGridLayout;
    grid->setObjectName("formLayout");
    grid->setContentsMargins(12, 0, 12, 0);
    const auto addRow = [this, grid](int row, const char* name, const char* tip,
                            const char* labelName, const char* text) {
        auto* field = new OVLineEditQt(this);
        field->setObjectName(name);
        field->setToolTip(tip);
        grid->addWidget(field, row, 0);
        auto* label = new QLabel(text, this);
        label->setObjectName(labelName);
        grid->addWidget(label, row, 1);
        return field;
    };
    impl->timeSpentField = addRow(0, "timeSpentField",
        "The amount of time already spent on this task.", "timeSpentLabel", "Time Spent");
    impl->timeRemainingField
        = addRow(1, "timeRemainingField", "The amount of time remaining to complete this task.",
            "timeRemainingLabel", "Time Remaining");
    impl->totalDurationField = addRow(2, "totalDurationField", "The total duration of the task.",
        "totalDurationLabel", "Total Duration");
    impl->percentageField = addRow(3, "percentageField", "The percentage complete for the task.",
        "percentageLabel", "% Complete");
    shell.column->addLayout(grid);
    shell.column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    shell.addBottomBar();
    QMetaObject::connectSlotsByName(this);
}

void AdjustCompleteQt::initDialog()
{
    impl->m_lastEdited = impl->timeRemainingField;
    impl->m_totalEnabled = true;
    impl->m_totalEdited = false;
    impl->m_remainingEdited = false;
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &AdjustCompleteQt::ok_pressed, this, &AdjustCompleteQt::cancel_pressed);
    bar->addButton("Adjust Total", "Set the total time to be spent + remaining",
        OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this,
        &AdjustCompleteQt::adjust_total_pressed, "Ctrl+T");
    bar->addHelpButton(this, std::string(),
        "This dialog lets you adjust how much time you have left on a task, or what percentage "
        "complete you are.");
    // The bar's four buttons need a little more than the designed width.
    resize(size().expandedTo(sizeHint()));
}

std::ostream& AdjustCompleteQt::dump(std::ostream& os, int indent) const
{
    OVDump d("AdjustCompleteQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

int AdjustCompleteQt::run(
    Diary* diary, DiaryEntry* entry, bool quiet, const OVSlotQt& slot, QWidget* parent)
{
    OV_ASSERT(diary != nullptr && entry != nullptr && entry->getTime() != nullptr);
    // A parent's completion follows its children: nothing to adjust, and no
    // edit is begun that could be left holding the lock.
    if (entry->getChildCount() > 0) {
        if (!quiet)
            showInformation(
                captionAdjust, "The completion time depends on the children of this task", parent);
        return OVErrC_ok;
    }
    bool toManual = false;
    if (entry->getTime()->getAutoProgress() != 0) {
        if (quiet)
            return OVErrC_ok;
        const std::string answer = askQuestion("Record Progress",
            "Progress is recorded automatically for this task.   To change this value, you will "
            "need to switch to manual recording of progress.   Do you wish to do this?",
            answerYes, "No#Escape#Shortcut:n", parent);
        if (answer != answerYes)
            return OVErrC_ok;
        toManual = true;
    }
    const int id = entry->getId();
    OV_CHECK(diary->beginEdit(id, false, -1));
    // Inside the edit, so that Cancel takes the switch back and OK commits it
    // with the rest.
    if (toManual)
        entry->getTime()->setAutoProgress(0);
    auto* dialog = new AdjustCompleteQt(diary, entry, parent);
    dialog->impl->m_switched = toManual;
    slot.connect(dialog, SIGNAL(finished_closing(int)));
    const int prepared = dialog->prepare(quiet);
    if (isError(prepared)) {
        delete dialog;
        diary->cancelEdit(id);
        OV_CHECK(prepared);
    }
    const int shown = showDialog(dialog);
    if (isError(shown)) {
        // The dialog is gone; its edit must not outlive it.
        if (entry->isLocked())
            diary->cancelEdit(id);
        OV_CHECK(shown);
    }
    return OVErrC_ok;
}

int AdjustCompleteQt::prepare(bool quiet)
{
    DiaryEntry* entry = impl->m_entry;
    if (entry->getChildCount() > 0) {
        if (!quiet)
            showInformation(
                captionAdjust, "The completion time depends on the children of this task", this);
        return OVErrC_okFailed;
    }
    // Without an own "Duration" variable the field's own rule decides.
    const OVVariable* variable = entry->findVariable("Duration", false);
    const std::string tag = variable ? variable->getTag() : std::string("Duration");
    if ((variable && variable->isDerived()) || entry->isFieldReadOnly(tag))
        impl->m_totalEnabled = false;
    OV_CHECK(recompute(true));
    impl->timeRemainingField->setFocus();
    impl->timeRemainingField->selectAll();
    return OVErrC_ok;
}

namespace {

OVDuration spentOn(const DiaryEntry& entry)
{
    const OVDateSet& sessions = entry.getSpent()->getSession();
    const OVDate startAfter = entry.getTime()->getStartAfter();
    if (entry.getRepeat() && entry.getRepeat()->isRepeating() && startAfter.isValid())
        return sessions.getDuration(OVDateSlot(startAfter, OVDate::now(), true), -1);
    return sessions.getTotalDuration();
}

} // namespace

int AdjustCompleteQt::recompute(bool initial)
{
    Impl& m = *impl;
    QLineEdit* fields[]
        = { m.timeSpentField, m.timeRemainingField, m.totalDurationField, m.percentageField };
    for (QLineEdit* field : fields)
        field->blockSignals(true);
    const OVDuration spent = spentOn(*m.m_entry);
    OVDuration total = m.m_entry->getTime()->getDuration();
    // A finished task has nothing left, whatever time was spent on it.
    OVDuration remaining = spent < total && !m.m_entry->isComplete() ? total - spent : OVDuration();
    double percent = 0;
    const bool byPercent = m.m_lastEdited == m.percentageField;
    if (!initial) {
        if (byPercent)
            percent = readPercent(m.percentageField);
        else
            remaining = readDuration(m.timeRemainingField);
        if (m.m_totalEdited)
            total = readDuration(m.totalDurationField);
    }
    if (total < remaining)
        total = remaining;
    if (total == 0)
        total = OVDuration(1);
    if (byPercent) {
        remaining = total * ((100.0 - percent) / 100.0);
    } else {
        if (m.m_lastEdited == m.totalDurationField && !m.m_remainingEdited)
            remaining = spent < total ? total - spent : OVDuration();
        percent = percentOf(total, remaining);
    }
    const auto typedIn
        = [&](const QLineEdit* field) { return !initial && m.m_lastEdited == field; };
    showDuration(m.timeSpentField, spent);
    m.timeSpentField->setEnabled(false);
    if (!typedIn(m.timeRemainingField))
        showDuration(m.timeRemainingField, remaining);
    m.timeRemainingField->setEnabled(true);
    if (!(m.m_totalEnabled && typedIn(m.totalDurationField)))
        showDuration(m.totalDurationField, total);
    m.totalDurationField->setEnabled(m.m_totalEnabled);
    if (!typedIn(m.percentageField))
        setLineEditText(m.percentageField, formatString("%g", percent));
    m.percentageField->setEnabled(true);
    for (QLineEdit* field : fields)
        field->blockSignals(false);
    return OVErrC_ok;
}

int AdjustCompleteQt::store(double percent, const OVDuration& total)
{
    DiaryEntry* entry = impl->m_entry;
    entry->setCompletion(percent, false);
    entry->getTime()->setDuration(total);
    entry->getProps()->setModification(false, OVDate::now());
    OV_CHECK(impl->m_diary->endEdit(entry->getId(), captionAdjust));
    OV_CHECK(closeDialog(OVErrC_ok, false));
    return OVErrC_ok;
}

int AdjustCompleteQt::cancelDialog()
{
    OV_CHECK(impl->m_diary->cancelEdit(impl->m_entry->getId()));
    OV_CHECK(OVDialogQt::cancelDialog());
    return OVErrC_ok;
}

QLineEdit* AdjustCompleteQt::timeSpentField() const
{
    return impl->timeSpentField;
}

QLineEdit* AdjustCompleteQt::timeRemainingField() const
{
    return impl->timeRemainingField;
}

QLineEdit* AdjustCompleteQt::totalDurationField() const
{
    return impl->totalDurationField;
}

QLineEdit* AdjustCompleteQt::percentageField() const
{
    return impl->percentageField;
}

int AdjustCompleteQt::keepAsItWas()
{
    Impl& m = *impl;
    // The switch to manual progress was the user's answer: it is the step.
    if (m.m_switched)
        OV_CHECK(m.m_diary->endEdit(m.m_entry->getId(), captionAdjust));
    else
        OV_CHECK(m.m_diary->cancelEdit(m.m_entry->getId()));
    OV_CHECK(closeDialog(OVErrC_ok, false));
    return OVErrC_ok;
}

void AdjustCompleteQt::ok_pressed()
{
    OV_SLOT({
        Impl& m = *impl;
        OVDuration total = m.m_entry->getTime()->getDuration();
        if (!m.totalDurationField->text().isEmpty())
            total = readDuration(m.totalDurationField);
        double percent = 0;
        if (m.m_lastEdited == m.percentageField) {
            percent = readPercent(m.percentageField);
        } else {
            const OVDuration remaining = readDuration(m.timeRemainingField);
            if (remaining > total)
                total = remaining;
            if (total == 0)
                total = OVDuration(1);
            percent = percentOf(total, remaining);
        }
        // What the fields give is what the task holds already (a finished
        // task opened and left alone): nothing to write, and no step.
        const EntryTime& time = *m.m_entry->getTime();
        if (std::fabs(percent - time.getCompletion()) < 1e-9 && total == time.getDuration())
            return keepAsItWas();
        OV_CHECK(store(percent, total));
        return OVErrC_ok;
    });
}

void AdjustCompleteQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

void AdjustCompleteQt::adjust_total_pressed()
{
    OV_SLOT({
        const OVDuration remaining = readDuration(impl->timeRemainingField);
        OVDuration total = spentOn(*impl->m_entry) + remaining;
        if (total == 0)
            total = OVDuration(1);
        OV_CHECK(store(percentOf(total, remaining), total));
        return OVErrC_ok;
    });
}

void AdjustCompleteQt::on_timeSpentField_textEdited(const QString&)
{
    OV_SLOT({ return recompute(false); });
}

void AdjustCompleteQt::on_timeRemainingField_textEdited(const QString&)
{
    impl->m_lastEdited = impl->timeRemainingField;
    impl->m_remainingEdited = true;
    OV_SLOT({ return recompute(false); });
}

void AdjustCompleteQt::on_totalDurationField_textEdited(const QString&)
{
    impl->m_lastEdited = impl->totalDurationField;
    impl->m_totalEdited = true;
    OV_SLOT({ return recompute(false); });
}

void AdjustCompleteQt::on_percentageField_textEdited(const QString&)
{
    impl->m_lastEdited = impl->percentageField;
    OV_SLOT({ return recompute(false); });
}

} // namespace Omvari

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
#include "LibDate/date/ovlocale.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"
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
#include <functional>

namespace Omvari {

namespace {

const char* const captionAdjust = "Adjust Completion";
const char* const answerYes = "Yes#Default#Shortcut:y";
// The fields' labels, by which their reasons name them.
const char* const remainingName = "Time Remaining";
const char* const totalName = "Total Duration";
const char* const percentName = "% Complete";

double percentOf(const OVDuration& total, const OVDuration& remaining)
{
    const double whole = total.getTotalSeconds();
    return (whole - remaining.getTotalSeconds()) / whole * 100.0;
}

void showDuration(QLineEdit* field, const OVDuration& duration)
{
    setLineEditText(field, duration.toText(true));
}

// A share in the user's form, as the entry's Complete field shows it.
void showPercent(QLineEdit* field, double percent)
{
    setLineEditText(field, OVLocale::instance().formatNumber(percent, "%g"));
}

// The remaining time, the total and the percentage the fields stand for.
struct Values
{
    OVDuration remaining;
    OVDuration total;
    double percent = 0;
};

// A total less than the remaining time counts as the remaining time, and a total of none as one
// second, so that a share of it can be taken.
void holdRemaining(Values& values)
{
    if (values.total < values.remaining)
        values.total = values.remaining;
    if (values.total == 0)
        values.total = OVDuration(1);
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
    QLabel* reasonLabel = nullptr; // why a typed text was refused; hidden while none is
    QLineEdit* m_lastEdited = nullptr; // the field the user typed in last
    bool m_totalEnabled = true; // the total may be edited
    bool m_totalEdited = false; // the user has typed a total
    bool m_remainingEdited = false; // the user has typed a remaining time
    bool m_switched = false; // run switched the task to manual progress inside the edit
    // What the task holds as the dialog opens, and the texts that show it.  A field whose text
    // is still the one it opened with gives that value, which may hold more than its text shows.
    Values m_opened;
    std::string m_openedRemaining;
    std::string m_openedTotal;
    std::string m_openedPercent;

    bool readRemaining(OVDuration& remaining, std::string& reason) const;
    bool readTotal(OVDuration& total, std::string& reason) const;
    bool readPercent(double& percent, std::string& reason) const;
    // Why the fields' texts are refused, a line for each; refused gets the first such field, or
    // null.
    std::string refusal(QLineEdit*& refused) const;
    // Every field shows the text it opened with.
    bool isAsOpened() const;
    // What the fields give, worked out as the user's typing in them asks; false, with the
    // reason, when a text they give it from is refused.
    bool typedValues(const OVDuration& spent, Values& values, std::string& reason) const;
    // The percentage and total that OK stores: the typed percentage, or the one the remaining
    // time shown leaves of the total shown; false, with the reason, when a text is refused.
    bool storedValues(Values& values, std::string& reason) const;
};

namespace {

// field's text read exactly as a length of time, or the value it opened with while it shows
// the text it opened with.
bool readDurationField(const QLineEdit* field, const char* name, const std::string& openedText,
    const OVDuration& opened, OVDuration& duration, std::string& reason)
{
    const std::string text = getLineEditText(field);
    if (text == openedText) {
        duration = opened;
        return true;
    }
    return DiaryEntry::readTypedDuration(text, name, duration, reason);
}

} // namespace

bool AdjustCompleteQt::Impl::readRemaining(OVDuration& remaining, std::string& reason) const
{
    return readDurationField(timeRemainingField, remainingName, m_openedRemaining,
        m_opened.remaining, remaining, reason);
}

bool AdjustCompleteQt::Impl::readTotal(OVDuration& total, std::string& reason) const
{
    return readDurationField(
        totalDurationField, totalName, m_openedTotal, m_opened.total, total, reason);
}

bool AdjustCompleteQt::Impl::readPercent(double& percent, std::string& reason) const
{
    const std::string text = getLineEditText(percentageField);
    if (text == m_openedPercent) {
        percent = m_opened.percent;
        return true;
    }
    return DiaryEntry::readTypedPercent(text, percentName, percent, reason);
}

std::string AdjustCompleteQt::Impl::refusal(QLineEdit*& refused) const
{
    refused = nullptr;
    std::string reasons;
    const auto note = [&](QLineEdit* field, const std::function<bool(std::string&)>& read) {
        std::string reason;
        if (read(reason))
            return;
        reasons += (reasons.empty() ? "" : "\n") + reason;
        if (!refused)
            refused = field;
    };
    OVDuration duration;
    double percent = 0;
    note(timeRemainingField, [&](std::string& why) { return readRemaining(duration, why); });
    note(totalDurationField, [&](std::string& why) { return readTotal(duration, why); });
    note(percentageField, [&](std::string& why) { return readPercent(percent, why); });
    return reasons;
}

bool AdjustCompleteQt::Impl::isAsOpened() const
{
    return getLineEditText(timeRemainingField) == m_openedRemaining
        && getLineEditText(totalDurationField) == m_openedTotal
        && getLineEditText(percentageField) == m_openedPercent;
}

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
    impl->timeRemainingField = addRow(1, "timeRemainingField",
        "The amount of time remaining to complete this task.", "timeRemainingLabel", remainingName);
    impl->totalDurationField = addRow(2, "totalDurationField", "The total duration of the task.",
        "totalDurationLabel", totalName);
    impl->percentageField = addRow(3, "percentageField", "The percentage complete for the task.",
        "percentageLabel", percentName);
    shell.column->addLayout(grid);
    impl->reasonLabel = new QLabel(this);
    impl->reasonLabel->setObjectName("reasonLabel");
    impl->reasonLabel->setIndent(6);
    // As the entry editor shows why a field's text was refused.
    impl->reasonLabel->setStyleSheet("background: rgb(255,255,150);\ncolor: rgb(255,0,0);");
    impl->reasonLabel->hide();
    shell.column->addWidget(impl->reasonLabel);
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
    // A field's whole text is read when the user leaves it, so that its reason shows, or goes,
    // before OK.
    for (QLineEdit* field :
        { impl->timeRemainingField, impl->totalDurationField, impl->percentageField })
        connect(field, &QLineEdit::editingFinished, this, [this] {
            OV_SLOT({
                QLineEdit* refused = nullptr;
                showReasons(impl->reasonLabel, impl->refusal(refused));
                return OVErrC_ok;
            });
        });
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

bool AdjustCompleteQt::Impl::typedValues(
    const OVDuration& spent, Values& values, std::string& reason) const
{
    const bool byPercent = m_lastEdited == percentageField;
    // The remaining time follows a typed total until the user types one.
    const bool followsTotal = m_lastEdited == totalDurationField && !m_remainingEdited;
    Values typed = m_opened;
    if (byPercent ? !readPercent(typed.percent, reason)
                  : !followsTotal && !readRemaining(typed.remaining, reason))
        return false;
    if (m_totalEdited && !readTotal(typed.total, reason))
        return false;
    // The values the task holds, typed again, are what it holds, to the last digit.
    const bool asOpened = typed.total == m_opened.total
        && (byPercent ? typed.percent == m_opened.percent : typed.remaining == m_opened.remaining);
    if (asOpened) {
        values = m_opened;
        return true;
    }
    values = typed;
    holdRemaining(values);
    if (byPercent) {
        values.remaining = values.total * ((100.0 - values.percent) / 100.0);
        return true;
    }
    if (followsTotal)
        values.remaining = spent < values.total ? values.total - spent : OVDuration();
    values.percent = percentOf(values.total, values.remaining);
    return true;
}

bool AdjustCompleteQt::Impl::storedValues(Values& values, std::string& reason) const
{
    Values typed = m_opened;
    if (!getLineEditText(totalDurationField).empty() && !readTotal(typed.total, reason))
        return false;
    if (m_lastEdited == percentageField) {
        values = typed;
        return readPercent(values.percent, reason);
    }
    if (!readRemaining(typed.remaining, reason))
        return false;
    values = typed;
    if (typed.remaining == m_opened.remaining && typed.total == m_opened.total)
        return true;
    holdRemaining(values);
    values.percent = percentOf(values.total, values.remaining);
    return true;
}

int AdjustCompleteQt::recompute(bool initial)
{
    Impl& m = *impl;
    const OVDuration spent = spentOn(*m.m_entry);
    Values values;
    if (initial) {
        // The task as it holds its completion: a finished one has nothing left.
        const EntryTime& time = *m.m_entry->getTime();
        values.total = time.getDuration();
        values.percent = time.getCompletion();
        values.remaining
            = values.total * ((100.0 - std::clamp(values.percent, 0.0, 100.0)) / 100.0);
        m.m_opened = values;
    } else {
        std::string reason;
        // A text that is refused changes no other field; its reason shows as the user leaves it.
        if (!m.typedValues(spent, values, reason))
            return OVErrC_ok;
    }
    QLineEdit* fields[]
        = { m.timeSpentField, m.timeRemainingField, m.totalDurationField, m.percentageField };
    for (QLineEdit* field : fields)
        field->blockSignals(true);
    const auto typedIn
        = [&](const QLineEdit* field) { return !initial && m.m_lastEdited == field; };
    showDuration(m.timeSpentField, spent);
    m.timeSpentField->setEnabled(false);
    if (!typedIn(m.timeRemainingField))
        showDuration(m.timeRemainingField, values.remaining);
    m.timeRemainingField->setEnabled(true);
    if (!(m.m_totalEnabled && typedIn(m.totalDurationField)))
        showDuration(m.totalDurationField, values.total);
    m.totalDurationField->setEnabled(m.m_totalEnabled);
    if (!typedIn(m.percentageField))
        showPercent(m.percentageField, values.percent);
    m.percentageField->setEnabled(true);
    for (QLineEdit* field : fields)
        field->blockSignals(false);
    if (initial) {
        m.m_openedRemaining = getLineEditText(m.timeRemainingField);
        m.m_openedTotal = getLineEditText(m.totalDurationField);
        m.m_openedPercent = getLineEditText(m.percentageField);
    }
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

bool AdjustCompleteQt::isRefused()
{
    // A text that is refused keeps the dialog open on its field, so that nothing typed is
    // dropped or stored as another value.
    QLineEdit* refused = nullptr;
    showReasons(impl->reasonLabel, impl->refusal(refused));
    if (refused)
        refused->setFocus(Qt::OtherFocusReason);
    return refused != nullptr;
}

void AdjustCompleteQt::ok_pressed()
{
    OV_SLOT({
        Impl& m = *impl;
        // Nothing typed, or every text typed back as it was: the task stays as it is.
        if (m.isAsOpened())
            return keepAsItWas();
        if (isRefused())
            return OVErrC_ok;
        Values values;
        std::string reason;
        if (!m.storedValues(values, reason))
            return OVErrC_ok;
        // What the fields give is what the task holds already: nothing to write, and no step.
        const EntryTime& time = *m.m_entry->getTime();
        if (values.percent == time.getCompletion() && values.total == time.getDuration())
            return keepAsItWas();
        OV_CHECK(store(values.percent, values.total));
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
        if (isRefused())
            return OVErrC_ok;
        OVDuration remaining;
        std::string reason;
        if (!impl->readRemaining(remaining, reason))
            return OVErrC_ok;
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

// The postpone dialog: new start and due texts for the selected entries.
#include "AppOmvariDiary/qt/tasks/postponeqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovwallclock.h"
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovidlist.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// An offset of one unit, as the buttons move by.
OVSlotOffset unitOffset(std::int64_t OVSlotOffset::*unit, std::int64_t count = 1)
{
    OVSlotOffset offset;
    offset.*unit = count;
    return offset;
}

// The buttons that move the dates by an hour, a day, a week, a month or a year.
QFrame* newAdjustButtons(QWidget* parent)
{
    auto* buttonFrame = new QFrame(parent);
    buttonFrame->setObjectName("buttonFrame");
    buttonFrame->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QVBoxLayout(buttonFrame);
    buttons->setObjectName("verticalLayout_2");
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char* name;
        const char* text;
        const char* tip;
        const char* key;
    } adjusters[] = {
        { "hourButton", "1 &Hour", "Postpone by 1 hour.", "H" },
        { "dayButton", "1 &Day", "Postpone by 1 day.", "D" },
        { "weekButton", "1 &Week", "Postpone by 1 week.", "W" },
        { "monthButton", "1 &Month", "Postpone by 1 month.", "M" },
        { "yearButton", "1 &Year", "Postpone by 1 year.", "Y" },
    };
    for (const auto& adjuster : adjusters) {
        auto* button = new QPushButton(adjuster.text, buttonFrame);
        button->setObjectName(adjuster.name);
        button->setToolTip(adjuster.tip);
        button->setShortcut(QKeySequence(adjuster.key));
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    return buttonFrame;
}

// A button's new text without a mnemonic: setting it would replace the
// button's own shortcut with none.
void retitle(QAbstractButton* button, const char* text)
{
    const QKeySequence shortcut = button->shortcut();
    button->setText(text);
    button->setShortcut(shortcut);
}

} // namespace

struct PostponeQt::Impl
{
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    OVLineEditQt* startField = nullptr;
    OVLineEditQt* endField = nullptr;
    QRadioButton* startRadio = nullptr;
    QRadioButton* endRadio = nullptr;
    QRadioButton* bothRadio = nullptr;
    QCheckBox* backCheckbox = nullptr;
    QLabel* reasonLabel = nullptr; // why a typed text names no date; hidden while none does
    OVDate m_startDate; // the start as a value; infinite once the field's text is the start
    std::string m_startText; // the start text shown
    OVDate m_endDate; // the due or end, as m_startDate
    std::string m_endText; // the due or end text, as m_startText
    bool m_startTyped = false; // the user typed into the start field
    bool m_endTyped = false;
    // The entry's start and due (or end) as it opened, after which the action
    // reads the texts; infinite without an entry.
    OVDate m_startPresent;
    OVDate m_endPresent;
    // An appointment's or journal entry's slot, which moves whole and whose start never comes
    // after its end.
    bool m_slot = false;
    // The dates as the quick adjustments found them, and the sums of the presses for each:
    // placed in one move from there, so that a skipped or repeated hour one press crosses does
    // not bend the next, and presses that cancel out leave the dates as they were.
    bool m_adjusting = false;
    OVDate m_startBase;
    OVDate m_endBase;
    OVSlotOffset m_startOffset;
    OVSlotOffset m_endOffset;
    ItemDateMove m_startMove; // handed back after OK
    ItemDateMove m_endMove;

    // The dates as they are now become where the next adjustment starts from.
    void forgetAdjustments() { m_adjusting = false; }
    // The dates held as values moved by the offsets from where adjusting began; false, with
    // why, where the move is refused.
    bool moved(const OVSlotOffset& startOffset, const OVSlotOffset& endOffset, OVDate& start,
        OVDate& end, std::string& why) const;
    // Where OK puts one date.
    ItemDateMove handedBack(
        const OVDate& value, bool typed, const OVSlotOffset& offset, QLineEdit* field) const;
    // The start and end fields.
    QFrame* newTimeGroup(QWidget* parent);
    QLabel* newReasonLabel(QWidget* parent);
    // Why the texts typed name no date, a line for each field, read as the
    // action reads them; refusedField gets the first field refused, or null.
    std::string refusal(QLineEdit*& refusedField) const;
    // Which dates move, the buttons that move them, and the direction.
    QGroupBox* newAdjustGroup(QWidget* parent);
    QGroupBox* newChangeGroup(QWidget* parent);
};

bool PostponeQt::Impl::moved(const OVSlotOffset& startOffset, const OVSlotOffset& endOffset,
    OVDate& start, OVDate& end, std::string& why) const
{
    start = m_startBase;
    end = m_endBase;
    const bool startHeld = m_startBase.isValid();
    const bool endHeld = m_endBase.isValid();
    // Each date on its own first: a move out of the years names the field whose date leaves.
    OVDate unused;
    const QLabel* refused = nullptr;
    if (startHeld
        && !OVWallClock::moveSlotBy(m_startBase, m_startBase, startOffset, start, unused, why))
        refused = startLabel;
    else if (endHeld && !OVWallClock::moveSlotBy(m_endBase, m_endBase, endOffset, unused, end, why))
        refused = endLabel;
    else if (m_slot && startHeld && endHeld
        && !OVWallClock::moveSlotBy(
            m_startBase, m_endBase, startOffset, endOffset, start, end, why))
        refused = why == OVDate::heldYearsReason() ? endLabel : startLabel;
    if (!refused)
        return true;
    start = m_startBase;
    end = m_endBase;
    why = fromQString(refused->text()) + ": " + why + "; nothing is moved";
    return false;
}

ItemDateMove PostponeQt::Impl::handedBack(
    const OVDate& value, bool typed, const OVSlotOffset& offset, QLineEdit* field) const
{
    if (value.isValid())
        return ItemDateMove::to(value);
    if (!typed && !offset.isNone())
        return ItemDateMove::by(offset);
    return ItemDateMove::typed(getLineEditText(field));
}

QFrame* PostponeQt::Impl::newTimeGroup(QWidget* parent)
{
    auto* timeGroup = new QFrame(parent);
    timeGroup->setObjectName("timeGroup");
    timeGroup->setFrameShape(QFrame::StyledPanel);
    timeGroup->setFrameShadow(QFrame::Raised);
    auto* times = new QGridLayout(timeGroup);
    times->setObjectName("gridLayout_2");
    const auto addField = [timeGroup, times](int row, const char* labelName, const char* fieldName,
                              const char* tip, QLabel** label) {
        *label = new QLabel(row == 0 ? "Start" : "End", timeGroup);
        (*label)->setObjectName(labelName);
        times->addWidget(*label, row, 0);
        auto* field = new OVLineEditQt(timeGroup);
        field->setObjectName(fieldName);
        field->setToolTip(tip);
        times->addWidget(field, row, 1);
        return field;
    };
    startField
        = addField(0, "startLabel", "startField", "The new start time for the task.", &startLabel);
    endField = addField(1, "endLabel", "endField", "The new due date for the task.", &endLabel);
    return timeGroup;
}

QLabel* PostponeQt::Impl::newReasonLabel(QWidget* parent)
{
    reasonLabel = new QLabel(parent);
    reasonLabel->setObjectName("reasonLabel");
    reasonLabel->setIndent(6);
    // As the entry editor shows why a field's text was refused.
    reasonLabel->setStyleSheet("background: rgb(255,255,150);\ncolor: rgb(255,0,0);");
    reasonLabel->hide();
    return reasonLabel;
}

std::string PostponeQt::Impl::refusal(QLineEdit*& refusedField) const
{
    refusedField = nullptr;
    std::string reasons;
    const auto check
        = [&](QLineEdit* field, const QLabel* label, const OVDate& value, const OVDate& present) {
              // A date held as a value is the field's text; only typing can refuse.
              if (value.isValid())
                  return;
              OVDate read;
              std::string reason;
              if (DiaryEntry::readItemDate(
                      present, getLineEditText(field), fromQString(label->text()), read, reason))
                  return;
              reasons += (reasons.empty() ? "" : "\n") + reason;
              if (!refusedField)
                  refusedField = field;
          };
    check(startField, startLabel, m_startDate, m_startPresent);
    check(endField, endLabel, m_endDate, m_endPresent);
    return reasons;
}

QGroupBox* PostponeQt::Impl::newAdjustGroup(QWidget* parent)
{
    auto* adjustGroup = new QGroupBox("Quick Adjust", parent);
    adjustGroup->setObjectName("adjustGroup");
    auto* adjust = new QGridLayout(adjustGroup);
    adjust->setObjectName("gridLayout");
    adjust->addWidget(newChangeGroup(adjustGroup), 0, 0);
    adjust->addWidget(newAdjustButtons(adjustGroup), 0, 1, 3, 1);
    backCheckbox = new QCheckBox("Reverse", adjustGroup);
    backCheckbox->setObjectName("backCheckbox");
    backCheckbox->setToolTip("Should we bring the task forward rather than postponing?");
    backCheckbox->setShortcut(QKeySequence("Alt+R"));
    adjust->addWidget(backCheckbox, 1, 0);
    adjust->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    return adjustGroup;
}

QGroupBox* PostponeQt::Impl::newChangeGroup(QWidget* parent)
{
    auto* changeGroup = new QGroupBox("Change", parent);
    changeGroup->setObjectName("changeGroup");
    auto* radios = new QVBoxLayout(changeGroup);
    radios->setObjectName("verticalLayout_3");
    radios->setSpacing(20);
    const auto addRadio = [changeGroup, radios](const char* name, const char* text, const char* tip,
                              const char* key) {
        auto* radio = new QRadioButton(text, changeGroup);
        radio->setObjectName(name);
        radio->setToolTip(tip);
        radio->setShortcut(QKeySequence(key));
        radios->addWidget(radio);
        return radio;
    };
    startRadio = addRadio(
        "startRadio", "Start", "Should we only change the start time of the task?", "Alt+S");
    endRadio
        = addRadio("endRadio", "End", "Should we only change the due date of the task?", "Alt+E");
    bothRadio = addRadio(
        "bothRadio", "Both", "Should we change the start time and due date of the task?", "Alt+B");
    return changeGroup;
}

PostponeQt::PostponeQt(DiaryEntry* entry, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    initDialog(entry);
    finishSetup();
}

PostponeQt::~PostponeQt() = default;

void PostponeQt::buildForm()
{
    setObjectName("PostponeQt");
    setWindowTitle("Postpone");
    resize(320, 404);
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout");

    shell.column->addWidget(impl->newTimeGroup(this));
    shell.column->addWidget(impl->newReasonLabel(this));
    shell.column->addWidget(impl->newAdjustGroup(this));
    shell.column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    shell.addBottomBar();
    QMetaObject::connectSlotsByName(this);
}

void PostponeQt::initDialog(DiaryEntry* entry)
{
    Impl& m = *impl;
    m.m_startDate = OVDate::nullDate();
    m.m_endDate = OVDate::nullDate();
    const char type = entry ? entry->getCalcEntryType() : 0;
    if (!entry) {
        m.m_startDate.setInfinite();
        m.m_endDate.setInfinite();
        m.bothRadio->setChecked(true);
    } else if (type == 'A' || type == 'J') {
        const OVDateSlot slot = entry->getSpent()->getDatePair().orig;
        m.m_startDate = slot.getStart();
        m.m_endDate = slot.getEnd();
        m.m_slot = true;
        m.bothRadio->setChecked(true);
    } else if (type == 'T') {
        m.m_startDate = entry->getTime()->getStartAfterPair().orig;
        m.m_endDate = entry->getTime()->getDuePair().orig;
        retitle(m.startRadio, "After");
        m.startLabel->setText("After");
        retitle(m.endRadio, "Due");
        m.endLabel->setText("Due");
        (m.m_startDate.isValid() ? m.bothRadio : m.endRadio)->setChecked(true);
    }
    m.m_startText = m.m_startDate.format("%C");
    m.m_endText = m.m_endDate.format("%C");
    m.m_startPresent = m.m_startDate.isValid() ? m.m_startDate : OVDate::infinite();
    m.m_endPresent = m.m_endDate.isValid() ? m.m_endDate : OVDate::infinite();

    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &PostponeQt::ok_pressed, this, &PostponeQt::cancel_pressed);
    bar->addHelpButton(this, std::string(),
        "This dialog lets you postpone a task or appointment (or a group of them).");
    m.startField->setFieldButton(":/LibGui/images/32/Expand.png", SLOT(browse_start()), this);
    m.endField->setFieldButton(":/LibGui/images/32/Expand.png", SLOT(browse_end()), this);
    connect(m.startField, &QLineEdit::textChanged, this, &PostponeQt::start_changed);
    connect(m.endField, &QLineEdit::textChanged, this, &PostponeQt::end_changed);
    // A field's whole text is read when the user leaves it, so that its reason
    // shows, or goes, before OK.
    for (QLineEdit* field : { m.startField, m.endField })
        connect(field, &QLineEdit::editingFinished, this, [this] {
            OV_SLOT({
                QLineEdit* refused = nullptr;
                showReasons(impl->reasonLabel, impl->refusal(refused));
                return OVErrC_ok;
            });
        });
}

std::ostream& PostponeQt::dump(std::ostream& os, int indent) const
{
    OVDump d("PostponeQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

int PostponeQt::load()
{
    const auto show = [](QLineEdit* field, const std::string& text) {
        const bool blocked = field->blockSignals(true);
        setLineEditText(field, text);
        field->blockSignals(blocked);
    };
    show(impl->startField, impl->m_startText);
    show(impl->endField, impl->m_endText);
    return OVErrC_ok;
}

int PostponeQt::cancelDialog()
{
    impl->m_startMove = ItemDateMove();
    impl->m_endMove = ItemDateMove();
    OV_CHECK(OVDialogQt::cancelDialog());
    return OVErrC_ok;
}

int PostponeQt::run(Diary* diary, const OVIdList& selection, ItemDateMove& start, ItemDateMove& end,
    QWidget* parent)
{
    OV_ASSERT(diary != nullptr);
    DiaryEntry* entry = nullptr;
    if (selection.count() == 1 && selection.getFirstSeq() < 0)
        entry = diary->getEntry(selection.getFirstId());
    PostponeQt dialog(entry, parent);
    dialog.setDeleteOnClose(false);
    const int result = execDialog(&dialog);
    OV_CHECK(result);
    // Only OK postpones: Cancel, Escape and the window frame hand back nothing.
    const bool accepted = result == OVErrC_ok && dialog.closeResult() == OVErrC_ok;
    start = accepted ? dialog.startMove() : ItemDateMove();
    end = accepted ? dialog.endMove() : ItemDateMove();
    return OVErrC_ok;
}

const ItemDateMove& PostponeQt::startMove() const
{
    return impl->m_startMove;
}

const ItemDateMove& PostponeQt::endMove() const
{
    return impl->m_endMove;
}

QLineEdit* PostponeQt::startField() const
{
    return impl->startField;
}

QLineEdit* PostponeQt::endField() const
{
    return impl->endField;
}

QAbstractButton* PostponeQt::button(const char* name) const
{
    return findChild<QAbstractButton*>(name);
}

void PostponeQt::ok_pressed()
{
    OV_SLOT({
        Impl& m = *impl;
        // A text the action would refuse keeps the dialog open on its field,
        // so that nothing typed is dropped or wipes a date.
        QLineEdit* refused = nullptr;
        showReasons(m.reasonLabel, m.refusal(refused));
        if (refused) {
            refused->setFocus(Qt::OtherFocusReason);
            return OVErrC_ok;
        }
        m.m_startMove = m.handedBack(m.m_startDate, m.m_startTyped, m.m_startOffset, m.startField);
        m.m_endMove = m.handedBack(m.m_endDate, m.m_endTyped, m.m_endOffset, m.endField);
        return closeDialog(OVErrC_ok, false);
    });
}

void PostponeQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

int PostponeQt::adjust(const char* unit, const OVSlotOffset& by)
{
    Impl& m = *impl;
    const bool back = m.backCheckbox->isChecked();
    const OVSlotOffset step = back ? by.reversed() : by;
    const std::string phrase = std::string(back ? "+-1 " : "+1 ") + unit;
    const bool both = m.bothRadio->isChecked();
    const bool movesStart = both || m.startRadio->isChecked();
    const bool movesEnd = both || m.endRadio->isChecked();
    // An end without a value keeps collecting what its text shows.
    if (!m.m_adjusting) {
        m.m_startBase = m.m_startDate;
        m.m_endBase = m.m_endDate;
        if (m.m_startDate.isValid())
            m.m_startOffset = OVSlotOffset();
        if (m.m_endDate.isValid())
            m.m_endOffset = OVSlotOffset();
    }
    OVSlotOffset startOffset = m.m_startOffset;
    OVSlotOffset endOffset = m.m_endOffset;
    if (movesStart)
        startOffset += step;
    if (movesEnd)
        endOffset += step;
    OVDate start;
    OVDate end;
    std::string why;
    if (!m.moved(startOffset, endOffset, start, end, why)) {
        showReasons(m.reasonLabel, why);
        return OVErrC_ok;
    }
    showReasons(m.reasonLabel, std::string());
    m.m_adjusting = true;
    m.m_startOffset = startOffset;
    m.m_endOffset = endOffset;
    // A date held as a value shows where it moved; a typed one, or none, collects the phrase.
    const auto show = [&phrase](bool moves, OVDate& date, const OVDate& to, std::string& text) {
        if (date.isValid()) {
            date = to;
            text = to.format("%C");
        } else if (moves) {
            text += " " + phrase;
        }
    };
    show(movesStart, m.m_startDate, start, m.m_startText);
    show(movesEnd, m.m_endDate, end, m.m_endText);
    return load();
}

void PostponeQt::on_hourButton_pressed()
{
    OV_SLOT({ return adjust("Hour", unitOffset(&OVSlotOffset::seconds, 3600)); });
}

void PostponeQt::on_dayButton_pressed()
{
    OV_SLOT({ return adjust("Day", unitOffset(&OVSlotOffset::days)); });
}

void PostponeQt::on_weekButton_pressed()
{
    OV_SLOT({ return adjust("Week", unitOffset(&OVSlotOffset::weeks)); });
}

void PostponeQt::on_monthButton_pressed()
{
    OV_SLOT({ return adjust("Month", unitOffset(&OVSlotOffset::months)); });
}

void PostponeQt::on_yearButton_pressed()
{
    OV_SLOT({ return adjust("Year", unitOffset(&OVSlotOffset::years)); });
}

int PostponeQt::browse(bool start)
{
    Impl& m = *impl;
    QLineEdit* field = start ? m.startField : m.endField;
    // A date held as a value opens the picker as it is: the compact text
    // shown for it may lack its year.  A typed one is read as the action reads it.
    const OVDate& value = start ? m.m_startDate : m.m_endDate;
    const OVDate& present = start ? m.m_startPresent : m.m_endPresent;
    const OVDate shown
        = value.isValid() ? value : OVDate::readTyped(getLineEditText(field), nullptr, &present);
    const OVDate chosen = OVDateTimeSelectQt::chooseDate(true, shown, this);
    if (!chosen.isValid())
        return OVErrC_ok;
    // The picked date stays a value, so that it goes back with its year in
    // full rather than as the compact text the field shows.
    (start ? m.m_startDate : m.m_endDate) = chosen;
    m.forgetAdjustments();
    (start ? m.m_startText : m.m_endText) = chosen.format("%C");
    return load();
}

void PostponeQt::browse_start()
{
    OV_SLOT({ return browse(true); });
}

void PostponeQt::browse_end()
{
    OV_SLOT({ return browse(false); });
}

void PostponeQt::start_changed(const QString&)
{
    impl->m_startDate.setInfinite();
    impl->m_startTyped = true;
    impl->forgetAdjustments();
}

void PostponeQt::end_changed(const QString&)
{
    impl->m_endDate.setInfinite();
    impl->m_endTyped = true;
    impl->forgetAdjustments();
}

} // namespace Omvari

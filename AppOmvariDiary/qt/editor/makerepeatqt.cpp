// The repeat dialog: a repeat unit, a count and work days turned into the entry's repeat
// expressions.
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace Omvari {

struct MakeRepeatQt::Impl
{
    QLabel* titleLabel = nullptr;
    OVLineEditQt* repeatField = nullptr;
    OVComboBoxQt* repeatCombo = nullptr;
    QGroupBox* workDaysGroup = nullptr; // enabled only for the units that take work days
    QCheckBox* workCheckBox = nullptr;
    OVComboBoxQt* timeCombo = nullptr;
    QLabel* reasonLabel = nullptr; // why the count is refused; hidden while it reads
    Diary* m_diary = nullptr; // the plan, for its time types; not owned
    DiaryEntry* m_entry = nullptr; // the entry made to repeat; not owned
    std::string m_description; // the rule as the widgets now stand
    // The entry's own rules, kept while the widgets stand as they opened on them: a rule the
    // dialog did not compose, or composed from other dates, is not rewritten by an Ok the user
    // changed nothing for.  Both empty when the entry had none.
    std::string m_ownStart;
    std::string m_ownDue;
    QString m_openedState; // widgetState() as the dialog opened
    std::string m_ownDescription; // what the title says of the kept rules

    bool hasOwnRule() const { return !m_ownStart.empty() || !m_ownDue.empty(); }
    // The unit, count, work days and time type as the widgets stand.
    QString widgetState() const
    {
        return QString::number(currentComboId(repeatCombo)) + '\n' + repeatField->text() + '\n'
            + QString::number(workCheckBox->isChecked()) + '\n'
            + QString::number(currentComboId(timeCombo));
    }
    // The rules are the entry's own as it opened: no unit picked for a rule the dialog cannot
    // show, or nothing changed since it showed one.
    bool keepsOwnRule() const
    {
        return hasOwnRule() && (currentComboId(repeatCombo) == 0 || widgetState() == m_openedState);
    }
    // The count typed, a whole number of 1 or more; false with the reason otherwise.
    bool readCount(int& count, std::string& reason) const;
    // Shows shown in the widgets; false when its time type is none of the combo's.
    bool showRule(const RepeatRule::Shown& shown);
    // The choice the widgets stand for, with count.
    RepeatRule::Choice choiceOf(int count) const;
};

bool MakeRepeatQt::Impl::readCount(int& count, std::string& reason) const
{
    const std::string text = getLineEditText(repeatField);
    // How to write a number the locale's way, when the text is one written otherwise.
    std::string how;
    int value = 0;
    if (OVLocale::instance().readTypedInt(text, value, &how) && value >= 1) {
        count = value;
        return true;
    }
    reason = "Repeat every must be a whole number of 1 or more: \"" + refusedValueText(text) + "\"";
    if (!how.empty())
        reason += ": " + how;
    return false;
}

bool MakeRepeatQt::Impl::showRule(const RepeatRule::Shown& shown)
{
    // The plain work-day piece is the entry's own time type, the first item; a named one is
    // the plan's item of that name.
    int timeIndex = 0;
    if (!shown.timeType.empty()) {
        timeIndex = -1;
        for (int i = 0; i < timeCombo->count() && timeIndex < 0; ++i) {
            if (comboIdAt(timeCombo, i) >= 0
                && fromQString(timeCombo->itemText(i)) == shown.timeType)
                timeIndex = i;
        }
        if (timeIndex < 0)
            return false;
    }
    repeatCombo->setCurrentIndex(findComboId(repeatCombo, shown.unit));
    repeatField->setText(QString::number(shown.count));
    workCheckBox->setChecked(shown.workDays);
    timeCombo->setCurrentIndex(timeIndex);
    return true;
}

MakeRepeatQt::MakeRepeatQt(Diary* diary, DiaryEntry* entry, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_entry = entry;
    buildForm();
    initDialog();
    finishSetup();
}

MakeRepeatQt::~MakeRepeatQt() = default;

void MakeRepeatQt::buildForm()
{
    setObjectName("MakeRepeatQt");
    setWindowTitle("Dialog");
    resize(299, 365);
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout_3");
    auto* mainFrame = shell.addMainFrame(1);
    auto* inner = new QVBoxLayout(mainFrame);
    inner->setObjectName("verticalLayout_2");
    impl->titleLabel = new QLabel("Repeat", mainFrame);
    impl->titleLabel->setObjectName("titleLabel");
    impl->titleLabel->setWordWrap(true);
    impl->titleLabel->setStyleSheet("background: white;");
    inner->addWidget(impl->titleLabel);
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* repeatGroup = new QGroupBox("Repeat", mainFrame);
    repeatGroup->setObjectName("repeatGroup");
    auto* grid = new QGridLayout(repeatGroup);
    grid->setObjectName("gridLayout");
    auto* repeatLabel = new QLabel("Repeat every", repeatGroup);
    repeatLabel->setObjectName("repeatLabel");
    grid->addWidget(repeatLabel, 0, 0);
    impl->repeatField = new OVLineEditQt(repeatGroup);
    impl->repeatField->setObjectName("repeatField");
    impl->repeatField->setText("1");
    impl->repeatField->setToolTip("The number of hours/days/weeks to repeat after.");
    grid->addWidget(impl->repeatField, 0, 1);
    impl->repeatCombo = new OVComboBoxQt(repeatGroup);
    impl->repeatCombo->setObjectName("repeatCombo");
    impl->repeatCombo->setToolTip("Specifies whether to repeat after hours, days, weeks.");
    grid->addWidget(impl->repeatCombo, 1, 0, 1, 2);
    inner->addWidget(repeatGroup);
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* workDaysGroup = new QGroupBox("Work Days", mainFrame);
    workDaysGroup->setObjectName("workDaysGroup");
    impl->workDaysGroup = workDaysGroup;
    auto* work = new QVBoxLayout(workDaysGroup);
    work->setObjectName("verticalLayout");
    impl->workCheckBox = new QCheckBox("Workdays only", workDaysGroup);
    impl->workCheckBox->setObjectName("workCheckBox");
    impl->workCheckBox->setToolTip(
        "Should we only repeat on days where a certain time type is available.");
    work->addWidget(impl->workCheckBox);
    auto* workLabel = new QLabel("Only repeat on days with this time available", workDaysGroup);
    workLabel->setObjectName("workLabel");
    workLabel->setWordWrap(true);
    work->addWidget(workLabel);
    impl->timeCombo = new OVComboBoxQt(workDaysGroup);
    impl->timeCombo->setObjectName("timeCombo");
    impl->timeCombo->setToolTip("Repeat only on days where this time type is available.");
    work->addWidget(impl->timeCombo);
    inner->addWidget(workDaysGroup);
    impl->reasonLabel = new QLabel(mainFrame);
    impl->reasonLabel->setObjectName("reasonLabel");
    impl->reasonLabel->setWordWrap(true);
    // As the entry editor shows why a field's text was refused.
    impl->reasonLabel->setStyleSheet("background: rgb(255,255,150);\ncolor: rgb(255,0,0);");
    impl->reasonLabel->hide();
    inner->addWidget(impl->reasonLabel);
    shell.addBottomBar();
    QMetaObject::connectSlotsByName(this);
}

void MakeRepeatQt::initDialog()
{
    Impl& m = *impl;
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &MakeRepeatQt::ok_pressed, this, &MakeRepeatQt::cancel_pressed);
    bar->addHelpButton(this, "repeating.html",
        "This dialog lets you set how a task or appointment repeats regularly.");
    addComboItem(m.repeatCombo, RepeatRule::Day, "Day");
    addComboItem(m.repeatCombo, RepeatRule::Week, "Week");
    addComboItem(m.repeatCombo, RepeatRule::Month, "Month");
    addComboItem(m.repeatCombo, RepeatRule::Year, "Year");
    m.repeatCombo->setCurrentIndex(0);
    const EntryProperties* props = m.m_entry ? m.m_entry->getProps() : nullptr;
    if (const TimeType* own = props ? m.m_diary->getTimeType(props->getTimeType()) : nullptr)
        addComboItem(m.timeCombo, -1, "(" + own->getName() + ")");
    for (int i = 0; i < m.m_diary->getTimeTypeCount(); ++i) {
        const TimeType* type = m.m_diary->getTimeTypeAt(i);
        addComboItem(m.timeCombo, type->getId(), type->getName());
    }
    m.timeCombo->setCurrentIndex(0);
    openOnOwnRule();
    connect(m.repeatField, &QLineEdit::textChanged, this, &MakeRepeatQt::form_changed);
    connect(m.repeatCombo, &QComboBox::currentTextChanged, this, &MakeRepeatQt::form_changed);
    connect(m.workCheckBox, &QCheckBox::toggled, this, &MakeRepeatQt::form_changed);
    connect(m.timeCombo, &QComboBox::currentTextChanged, this, &MakeRepeatQt::form_changed);
    // The count's whole text is read when the user leaves it, so that its reason shows, or
    // goes, before OK.
    connect(m.repeatField, &QLineEdit::editingFinished, this, [this] {
        OV_SLOT({
            isRefused(false);
            return OVErrC_ok;
        });
    });
    apply(false);
}

void MakeRepeatQt::openOnOwnRule()
{
    Impl& m = *impl;
    const EntryRepeat* repeat = m.m_entry->getRepeat();
    if (!repeat)
        return;
    m.m_ownStart = repeat->getStartRepeat();
    m.m_ownDue = repeat->getDueRepeat();
    if (!m.hasOwnRule())
        return;
    RepeatRule::Shown shown;
    const bool showable
        = RepeatRule::readShown(m.m_ownStart, m.m_ownDue, shown) && m.showRule(shown);
    // No unit stands for a rule the dialog cannot show: picking one replaces it.
    if (!showable)
        m.repeatCombo->setCurrentIndex(-1);
    m.m_openedState = m.widgetState();
    // A rule as the dialog composes it from the entry's dates is described as it is; any other
    // is named as it stands.
    if (showable) {
        const RepeatRule composed = RepeatRule::compose(*m.m_entry, m.choiceOf(shown.count));
        if (composed.start == m.m_ownStart && composed.due == m.m_ownDue) {
            m.m_ownDescription = composed.description;
            return;
        }
    }
    m.m_ownDescription = "Repeats by its own rule, kept until you pick another:\nStart: "
        + (m.m_ownStart.empty() ? std::string("(none)") : m.m_ownStart)
        + "\nDue: " + (m.m_ownDue.empty() ? std::string("(none)") : m.m_ownDue);
}

RepeatRule::Choice MakeRepeatQt::Impl::choiceOf(int count) const
{
    RepeatRule::Choice choice;
    choice.count = count;
    if (workCheckBox->isChecked()) {
        const bool appointment = m_entry->getEntryType() == 'A';
        choice.work = appointment ? " Fixed" : " Workday";
        choice.workText = " on workdays";
        const int id = currentComboId(timeCombo);
        if (const TimeType* named = id >= 0 ? m_diary->getTimeType(id) : nullptr) {
            choice.work = (appointment ? " FixedFor " : " WorkdayFor ") + named->getName();
            choice.workText = " on workdays for " + named->getName();
        }
    }
    choice.unit = currentComboId(repeatCombo);
    return choice;
}

bool MakeRepeatQt::isRefused(bool focus)
{
    int count = 0;
    std::string reason;
    const bool refused = !impl->keepsOwnRule() && !impl->readCount(count, reason);
    showReasons(impl->reasonLabel, refused ? reason : std::string());
    if (refused && focus)
        impl->repeatField->setFocus(Qt::OtherFocusReason);
    return refused;
}

std::ostream& MakeRepeatQt::dump(std::ostream& os, int indent) const
{
    OVDump d("MakeRepeatQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

int MakeRepeatQt::apply(bool write)
{
    Impl& m = *impl;
    // A box that cannot change the rule is not offered.
    m.workDaysGroup->setEnabled(RepeatRule::takesWorkDays(currentComboId(m.repeatCombo)));
    if (m.keepsOwnRule()) {
        m.m_description = m.m_ownDescription;
        if (write)
            m.m_entry->getRepeat()->setRepeating(true);
        return OVErrC_ok;
    }
    // A count that does not read leaves the description as it was, and is refused by OK.
    int count = 0;
    std::string reason;
    if (!m.readCount(count, reason))
        return OVErrC_ok;
    const RepeatRule rule = RepeatRule::compose(*m.m_entry, m.choiceOf(count));
    m.m_description = rule.description;
    if (write)
        rule.applyTo(*m.m_entry);
    return OVErrC_ok;
}

int MakeRepeatQt::load()
{
    // The description carries time type and weekday names as typed or as the
    // system names them, so it is shown as the UTF-8 it is.
    setWrappedText(impl->titleLabel, toQString(impl->m_description));
    // Rules named in full may wrap to more lines than the designed size holds.
    fitWindowHeight(this);
    return OVErrC_ok;
}

int MakeRepeatQt::run(Diary* diary, DiaryEntry* entry, QWidget* parent)
{
    OV_ASSERT(diary != nullptr && entry != nullptr);
    MakeRepeatQt dialog(diary, entry, parent);
    dialog.setDeleteOnClose(false);
    OV_CHECK(execDialog(&dialog));
    return OVErrC_ok;
}

const std::string& MakeRepeatQt::description() const
{
    return impl->m_description;
}

QLineEdit* MakeRepeatQt::repeatField() const
{
    return impl->repeatField;
}

QComboBox* MakeRepeatQt::repeatCombo() const
{
    return impl->repeatCombo;
}

QCheckBox* MakeRepeatQt::workCheckBox() const
{
    return impl->workCheckBox;
}

QComboBox* MakeRepeatQt::timeCombo() const
{
    return impl->timeCombo;
}

void MakeRepeatQt::ok_pressed()
{
    OV_SLOT({
        // A refused count keeps the dialog open on its field, so that nothing typed is stored
        // as another number.
        if (isRefused(true))
            return OVErrC_ok;
        OV_CHECK(apply(true));
        return closeDialog(OVErrC_ok, false);
    });
}

void MakeRepeatQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

void MakeRepeatQt::form_changed()
{
    OV_SLOT({
        OV_CHECK(apply(false));
        return load();
    });
}

} // namespace Omvari

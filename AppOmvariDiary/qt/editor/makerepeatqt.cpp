// The repeat dialog: a repeat unit, a count and work days turned into the entry's repeat
// expressions.
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovlocale.h"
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

#include <climits>
#include <cmath>

namespace Omvari {

struct MakeRepeatQt::Impl
{
    QLabel* titleLabel = nullptr;
    OVLineEditQt* repeatField = nullptr;
    OVComboBoxQt* repeatCombo = nullptr;
    QGroupBox* workDaysGroup = nullptr; // enabled only for the units that take work days
    QCheckBox* workCheckBox = nullptr;
    OVComboBoxQt* timeCombo = nullptr;
    Diary* m_diary = nullptr; // the plan, for its time types; not owned
    DiaryEntry* m_entry = nullptr; // the entry made to repeat; not owned
    std::string m_description; // the rule as the widgets now stand
};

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
    connect(m.repeatField, &QLineEdit::textChanged, this, &MakeRepeatQt::form_changed);
    connect(m.repeatCombo, &QComboBox::currentTextChanged, this, &MakeRepeatQt::form_changed);
    connect(m.workCheckBox, &QCheckBox::toggled, this, &MakeRepeatQt::form_changed);
    connect(m.timeCombo, &QComboBox::currentTextChanged, this, &MakeRepeatQt::form_changed);
    apply(false);
}

std::ostream& MakeRepeatQt::dump(std::ostream& os, int indent) const
{
    OVDump d("MakeRepeatQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

namespace {

// The count a text gives: a number is read as typed numbers are, and must be whole; a text of
// other characters gives its leading digits, none giving the single forms as a blank does.
// False for a number written otherwise than the locale writes one, or not whole, why then saying
// what is wrong when it can.
bool repeatCount(const std::string& text, int& count, std::string& why)
{
    double number = 0;
    if (!OVLocale::instance().readTypedNumber(text, number, &why)) {
        count = textToInt(text, 0);
        return why.empty();
    }
    if (number != std::trunc(number))
        return false;
    count = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return true;
}

} // namespace

int MakeRepeatQt::apply(bool write)
{
    Impl& m = *impl;
    RepeatRule::Choice choice;
    const std::string countText = getLineEditText(m.repeatField);
    std::string why;
    if (!repeatCount(countText, choice.count, why)) {
        // While typing the description follows what the text begins with; Ok reads it whole.
        if (!write) {
            choice.count = textToInt(countText, 0);
        } else {
            m.repeatField->setFocus(Qt::OtherFocusReason);
            return raiseUserError(OVErrC_InvalidValue, OV_HERE,
                "Repeat: \"%s\" is no whole number%s", refusedValueText(countText).c_str(),
                why.empty() ? "" : (": " + why).c_str());
        }
    }
    if (m.workCheckBox->isChecked()) {
        const bool appointment = m.m_entry->getEntryType() == 'A';
        choice.work = appointment ? " Fixed" : " Workday";
        choice.workText = " on workdays";
        const int id = currentComboId(m.timeCombo);
        if (const TimeType* named = id >= 0 ? m.m_diary->getTimeType(id) : nullptr) {
            choice.work = (appointment ? " FixedFor " : " WorkdayFor ") + named->getName();
            choice.workText = " on workdays for " + named->getName();
        }
    }
    choice.unit = currentComboId(m.repeatCombo);
    // A box that cannot change the rule is not offered.
    m.workDaysGroup->setEnabled(RepeatRule::takesWorkDays(choice.unit));
    const RepeatRule rule = RepeatRule::compose(*m.m_entry, choice);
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

// The plan properties page: the plan's look-ahead and the hours of its working day.
#include "AppOmvariDiary/qt/window/propertiesqt.h"

#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/widgets/ovheldfieldqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Omvari {

namespace {

constexpr double maxWorkHours = 24.0;

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* made = new QLabel(QString::fromLatin1(text), parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The hours a text gives, read as typed numbers are: a duration counted in days needs a
// working day above 0 and at most 24 hours.  why says how to write a number it refuses.
bool parseWorkHours(const QString& text, double& hours, std::string& why)
{
    double value = 0;
    if (!OVLocale::instance().readTypedNumber(text.toUtf8().toStdString(), value, &why))
        return false;
    if (!(value > 0.0 && value <= maxWorkHours))
        return false;
    hours = value;
    return true;
}

} // namespace

struct PropertiesQt::Impl
{
    Diary* m_diary = nullptr; // whose settings are edited; not owned
    QLineEdit* lookaheadField = nullptr; // shown only
    QLineEdit* workHoursField = nullptr;
    // The hours shown with one decimal: 7.75 shows as "7.8", which must not come back as 7.8.
    OVHeldFieldQt<double> m_workHours;
};

PropertiesQt::PropertiesQt(QWidget* parent)
    : OVSettingsFormQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
}

PropertiesQt::~PropertiesQt() = default;

void PropertiesQt::buildForm()
{
    setObjectName("PropertiesQt");
    setWindowTitle("Diary Properties");
    resize(517, 216);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");

    auto* note = label(this, "label_4",
        "<html><head/><body><p><span style=\" color:#ff0000;\">These settings apply to this "
        "diary file only.</span></p></body></html>");
    note->setWordWrap(true);
    grid->addWidget(note, 0, 1);

    grid->addWidget(label(this, "label", "Lookahead Time"), 1, 0);
    impl->lookaheadField = new QLineEdit(this);
    impl->lookaheadField->setObjectName("lookaheadField");
    pasteAsOneLine(impl->lookaheadField);
    impl->lookaheadField->setToolTip(
        "How far ahead to do automatic planning (further ahead takes longer to calculate).");
    grid->addWidget(impl->lookaheadField, 1, 1);

    grid->addWidget(label(this, "label_3", "Work Hours"), 2, 0);
    impl->workHoursField = new QLineEdit(this);
    impl->workHoursField->setObjectName("workHoursField");
    pasteAsOneLine(impl->workHoursField);
    impl->workHoursField->setToolTip("The number of work hours in a day.");
    grid->addWidget(impl->workHoursField, 2, 1);

    auto* below = new QVBoxLayout();
    below->setObjectName("verticalLayout_2");
    grid->addLayout(below, 3, 0);
    grid->addItem(new QSpacerItem(20, 63, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    QMetaObject::connectSlotsByName(this);
}

std::ostream& PropertiesQt::dump(std::ostream& os, int indent) const
{
    OVDump d("PropertiesQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

int PropertiesQt::setDiary(Diary* diary)
{
    impl->m_diary = diary;
    return OVErrC_ok;
}

int PropertiesQt::load()
{
    Impl& m = *impl;
    OV_ASSERT(m.m_diary != nullptr);
    const DiarySettings& settings = m.m_diary->getSettings();
    setLineEditText(m.lookaheadField, settings.getLookahead());
    m.lookaheadField->setEnabled(false);
    const double hours = settings.getWorkHours();
    m.m_workHours.show(m.workHoursField, hours,
        QString::fromStdString(OVLocale::instance().formatNumber(hours, "%.1f")));
    return OVErrC_ok;
}

int PropertiesQt::applySettings()
{
    Impl& m = *impl;
    OV_ASSERT(m.m_diary != nullptr);
    // Checked before anything is stored: a refused page changes nothing.
    const QString hoursText = m.workHoursField->text();
    double hours = 0.0;
    std::string why;
    if (!m.m_workHours.held(m.workHoursField, hours) && !parseWorkHours(hoursText, hours, why)) {
        m.workHoursField->setFocus(Qt::OtherFocusReason);
        return raiseUserError(OVErrC_InvalidValue, OV_HERE,
            "Work Hours must be a number above 0 and at most 24: \"%s\"%s",
            hoursText.toUtf8().constData(), why.empty() ? "" : (": " + why).c_str());
    }
    DiarySettings& settings = m.m_diary->getSettings();
    const std::string lookahead = getLineEditText(m.lookaheadField);
    // An OK that changes nothing records nothing, and so leaves Redo offered.
    if (lookahead == settings.getLookahead() && hours == settings.getWorkHours())
        return OVErrC_ok;
    OV_CHECK(m.m_diary->commitRefusedStep());
    settings.setLookahead(lookahead);
    settings.setWorkHours(hours);
    // The plan takes its settings in place, as no undo step.
    OV_CHECK(m.m_diary->commitInPlace());
    return OVErrC_ok;
}

QLineEdit* PropertiesQt::lookaheadField() const
{
    return impl->lookaheadField;
}

QLineEdit* PropertiesQt::workHoursField() const
{
    return impl->workHoursField;
}

} // namespace Omvari

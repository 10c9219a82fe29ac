// Tests of the repeat dialog: the expressions and descriptions it builds, and the occurrences they
// give.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/AppOmvariDiary/repeatclockcases.h"
#include "tests/common/thoroughness.h"
#include "tests/common/typednumbercases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using namespace TaskDialogTest;

OVDate at(int year, int month, int day, int hour, int minute = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, 0);
}

class MakeRepeat : public TaskDialogFixture
{
protected:
    void SetUp() override
    {
        TaskDialogFixture::SetUp();
        m_firstDay = OVLocale::instance().getFirstDay();
        OVLocale::instance().setFirstDay(1);
        auto* office = new TimeType();
        office->setName("Büro");
        ASSERT_EQ(m_plan->addObject(office, m_plan.get(), "T", "", -1, "Add"), OVErrC_ok);
    }
    void TearDown() override
    {
        OVLocale::instance().setFirstDay(m_firstDay);
        TaskDialogFixture::TearDown();
    }

    // A task with the dates (null: none), its own time type "Work".
    DiaryEntry* task(const OVDate& startAfter, const OVDate& due)
    {
        DiaryEntry* entry = addEntry('T', "Report");
        entry->getTime()->setStartAfter(startAfter);
        entry->getTime()->setDue(due);
        entry->getProps()->setTimeType(m_plan->findTimeType("Work")->getId());
        entry->getProps()->calcTimeType(-1);
        return entry;
    }
    DiaryEntry* appointment(const OVDate& start, const OVDate& end)
    {
        DiaryEntry* entry = addEntry('A', "Meeting");
        entry->getSpent()->setDate(OVDateSlot(start, end));
        return entry;
    }

    // The occurrences built from entry's rules before horizon: start, and the day and time of
    // the end.
    static std::vector<std::string> builtOccurrences(DiaryEntry* entry, const OVDate& horizon)
    {
        EXPECT_EQ(entry->getRepeat()->buildSlots(
                      horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild),
            OVErrC_ok);
        std::vector<std::string> starts;
        for (const OVDateSlot& slot : entry->getRepeat()->getSlotCache()) {
            const OVDateDetails s(slot.getStart(), OVZoneKeep);
            const OVDateDetails e(slot.getEnd(), OVZoneKeep);
            starts.push_back(formatString("%d-%02d-%02d %02d:%02d %02d %02d:%02d", s.m_year,
                s.m_month + 1, s.m_dayMonth + 1, s.m_hour, s.m_minute, e.m_dayMonth + 1, e.m_hour,
                e.m_minute));
        }
        return starts;
    }

    int m_firstDay = 0;
};

// The widgets as the user sets them; the time combo by its text.
struct Form
{
    const char* unit = "Day";
    const char* count = "1";
    bool workDays = false;
    const char* timeType = nullptr;
};

void fill(MakeRepeatQt& dialog, const Form& form)
{
    dialog.repeatCombo()->setCurrentText(form.unit);
    dialog.repeatField()->setText(form.count);
    dialog.workCheckBox()->setChecked(form.workDays);
    if (form.timeType)
        dialog.timeCombo()->setCurrentText(QString::fromUtf8(form.timeType));
}

TEST_F(MakeRepeat, ExpressionsAndDescriptions)
{
    const OVDate noDate = OVDate::nullDate();
    // Friday 6 March 2026, 17:00; Tuesday 3 March, 09:00.
    const OVDate friday = march(6, 17);
    struct Case
    {
        const char* name;
        std::function<DiaryEntry*()> entry;
        Form form;
        const char* start;
        const char* due;
        const char* description;
    };
    const Case cases[] = {
        { "as it opens", [&] { return task(noDate, friday); }, {}, "+1 Day  12:00AM",
            "+1 Day 05:00PM", "Daily 05:00 PM" },
        { "days without dates", [&] { return task(noDate, noDate); }, { "Day", "2" },
            "+2 Days  12:00AM", "+2 Days  11:59PM", "Every 2 days " },
        { "days with a start", [&] { return task(march(3, 9), noDate); }, {}, "+1 Day 09:00AM",
            "+1 Day  11:59PM", "Daily " },
        { "own time type", [&] { return task(noDate, friday); }, { "Day", "1", true },
            "+1 Day  12:00AM Workday", "+1 Day 05:00PM Workday", "Daily 05:00 PM on workdays" },
        { "weeks on work days", [&] { return task(noDate, friday); }, { "Week", "3", true },
            "+3 Weeks Mon 12:00AM Workday", "+3 Weeks Fri 05:00PM Workday",
            "Every 3 weeks on Fri at 05:00 PM on workdays" },
        { "weeks without dates", [&] { return task(noDate, noDate); }, { "Week" },
            "+1 Week Mon 12:00AM", "+1 Week Sun 11:59PM", "Weekly " },
        { "weeks with a start", [&] { return task(march(3, 9), noDate); }, { "Week" },
            "+1 Week Tue 09:00AM", "+1 Week Sun 11:59PM", "Weekly " },
        { "appointment on a named type", [&] { return appointment(march(3, 10), march(3, 11)); },
            { "Day", "1", true, "Work" }, "+1 Day 10:00AM FixedFor Work",
            "+1 Day 11:00AM FixedFor Work", "Daily 10:00 AM on workdays for Work" },
        // An appointment is described by when it begins, a task by when it is due.
        { "a weekly appointment", [&] { return appointment(march(2, 10), march(2, 11)); },
            { "Week" }, "+1 Week Mon 10:00AM", "+1 Week Mon 11:00AM", "Weekly on Mon at 10:00 AM" },
        { "an appointment on the 15th", [&] { return appointment(march(15, 9), march(16, 10)); },
            { "Month" }, "+1 Month 15th 09:00AM", "+1 Month 16th 10:00AM", "Monthly on day 15" },
        { "a name beyond ASCII", [&] { return task(noDate, noDate); }, { "Day", "1", true, "Büro" },
            "+1 Day  12:00AM WorkdayFor Büro", "+1 Day  11:59PM WorkdayFor Büro",
            "Daily  on workdays for Büro" },
        { "months without dates", [&] { return task(noDate, noDate); }, { "Month" },
            "+1 Month 1st 12:00AM", "1st +2 Months +-1 Day 11:59PM", "Monthly " },
        { "a due on the 30th", [&] { return task(noDate, march(30, 17)); }, { "Month" },
            "+1 Month 1st 12:00AM", "1st +1 Month 30th OrLast 05:00PM", "Monthly " },
        { "a due on the 15th", [&] { return task(noDate, march(15, 9)); }, { "Month" },
            "+1 Month 1st 12:00AM", "+1 Month 15th 09:00AM", "Monthly on day 15" },
        { "every 3 months on the 1st", [&] { return task(march(1, 9), march(15, 9)); },
            { "Month", "3" }, "+3 Months 01th 09:00AM", "+3 Months 15th 09:00AM",
            "Every 3 months on day 15" },
        { "a start on the 31st", [&] { return appointment(march(31, 10), march(31, 11)); },
            { "Month", "2" }, "1st +2 Months 31th OrLast 10:00AM", "", "Every 2 months " },
        { "months ignore work days", [&] { return task(noDate, march(15, 9)); },
            { "Month", "1", true, "Work" }, "+1 Month 1st 12:00AM", "+1 Month 15th 09:00AM",
            "Monthly on day 15" },
        { "years without dates", [&] { return task(noDate, noDate); }, { "Year", "2", true },
            "+2 Years 1-Jan 12:00AM", "+2 Years 31-Dec 11:59PM", "Every 2 years " },
        { "years with dates", [&] { return task(march(3, 9), friday); }, { "Year" },
            "+1 Year 03-Mar 09:00AM", "+1 Year 06-Mar 05:00PM", "Annual on 06-Mar" },
        { "a journal note", [&] { return appointment(march(3, 10), march(3, 11)); }, { "Week" },
            "+1 Week Mon 12:00AM", "+1 Week Sun 11:59PM", "Weekly " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* entry = c.entry();
        if (std::string(c.name) == "a journal note")
            entry->setEntryType('J');
        MakeRepeatQt dialog(m_plan.get(), entry);
        fill(dialog, c.form);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        EXPECT_EQ(
            dialog.findChild<QLabel*>("titleLabel")->text(), QString::fromUtf8(c.description));
        dialog.ok_pressed();
        const EntryRepeat* repeat = entry->getRepeat();
        EXPECT_TRUE(repeat->isRepeating());
        EXPECT_EQ(repeat->getStartRepeat(), c.start);
        EXPECT_EQ(repeat->getDueRepeat(), c.due);
        EXPECT_EQ(dialog.description(), c.description);
    }
}

// The time combo offers the entry's own time type first, then the plan's.
TEST_F(MakeRepeat, TimeTypeChoices)
{
    MakeRepeatQt own(m_plan.get(), task(OVDate::nullDate(), OVDate::nullDate()));
    QStringList texts;
    for (int i = 0; i < own.timeCombo()->count(); ++i)
        texts << own.timeCombo()->itemText(i);
    EXPECT_EQ(texts, (QStringList { "(Work)", "Work", "Büro" }));
    MakeRepeatQt none(m_plan.get(), addEntry('T', "Plain"));
    EXPECT_EQ(none.timeCombo()->currentText(), "Work");
}

// The work-day box is offered exactly for the units whose rules it changes.
TEST_F(MakeRepeat, WorkDaysOnlyWhereTheyChangeTheRule)
{
    MakeRepeatQt dialog(m_plan.get(), task(OVDate::nullDate(), march(6, 17)));
    EXPECT_TRUE(dialog.workCheckBox()->isEnabled());
    for (const char* unit : { "Day", "Week", "Month", "Year", "Day" }) {
        SCOPED_TRACE(unit);
        fill(dialog, { unit });
        const std::string without = dialog.description();
        fill(dialog, { unit, "1", true });
        const bool changes = dialog.description() != without;
        EXPECT_EQ(dialog.workCheckBox()->isEnabled(), changes);
        EXPECT_EQ(dialog.timeCombo()->isEnabled(), changes);
    }
}

// The locales rules are composed under: by default a few whose names take built-in ones for
// other days or months ("Mar" begins Finnish November and is Tuesday in Mexican Spanish, "Sat"
// is September in Hausa, "Sun" June in Tongan); with OV_TEST_THOROUGH every locale Qt has.
std::vector<QLocale> ruleLocales()
{
    std::vector<QLocale> locales;
    if (OvTest::thoroughness() > 1) {
        for (const QLocale& locale :
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry))
            locales.push_back(locale);
        return locales;
    }
    for (const char* name : { "fi_FI", "es_MX", "ha_NG", "to_TO", "fr_FR" })
        locales.emplace_back(QString::fromLatin1(name));
    return locales;
}

// The names of a locale in use, the process's locale and the built-in names back afterwards.
class LocalNamesScope
{
public:
    explicit LocalNamesScope(const QLocale& names)
    {
        QLocale::setDefault(names);
        OVLocale::instance().setNames();
        OVLocale::instance().setDefaultLocale(false);
    }
    ~LocalNamesScope()
    {
        OVLocale::instance().setDefaultLocale(true);
        QLocale::setDefault(m_saved);
        OVLocale::instance().setNames();
    }
    LocalNamesScope(const LocalNamesScope&) = delete;
    LocalNamesScope& operator=(const LocalNamesScope&) = delete;

private:
    QLocale m_saved;
};

// rule with the built-in short name builtIn, standing after before, written as the locale in
// use names it: the form rules were kept in before they were kept with the built-in names.
std::string withLocalName(std::string rule, const std::string& before, const std::string& builtIn,
    const std::string& local)
{
    const std::size_t at = rule.find(before + builtIn + " ");
    if (at != std::string::npos)
        rule.replace(at + before.size(), builtIn.size(), local);
    return rule;
}

// A rule Make Repeat composes under any locale's names is kept with the built-in names and read
// back with them: the occurrences built from it are those of the rule composed under the
// built-in names.  A rule written with the locale's own names, as rules were before, reads as
// it always did.
TEST_F(MakeRepeat, RulesReadBackWithTheNamesTheyWereWrittenWith)
{
    struct Case
    {
        const char* name;
        OVDate start; // of an appointment an hour long
        Form form;
        int day; // the weekday the rules name, -1 none
        int month; // the month they name, -1 none
    };
    const Case cases[] = {
        { "yearly on 30 March", at(2026, 3, 30, 10), { "Year" }, -1, 2 },
        { "weekly on Saturday", at(2026, 3, 7, 10), { "Week" }, 6, -1 },
        { "weekly on Sunday", at(2026, 3, 8, 10), { "Week" }, 0, -1 },
        { "monthly", at(2026, 3, 15, 10), { "Month" }, -1, -1 },
    };
    const OVDate horizon = at(2029, 4, 1, 0);
    const std::vector<QLocale> locales = ruleLocales();
    for (const Case& c : cases) {
        DiaryEntry* entry = appointment(c.start, c.start + OVDuration(3600));
        const auto compose = [&] {
            entry->getRepeat()->setStartRepeat(std::string());
            entry->getRepeat()->setDueRepeat(std::string());
            MakeRepeatQt dialog(m_plan.get(), entry);
            fill(dialog, c.form);
            dialog.ok_pressed();
        };
        compose();
        const std::string start = entry->getRepeat()->getStartRepeat();
        const std::string due = entry->getRepeat()->getDueRepeat();
        const std::vector<std::string> expected = builtOccurrences(entry, horizon);
        ASSERT_GT(expected.size(), 3u) << c.name;
        for (const QLocale& names : locales) {
            SCOPED_TRACE(std::string(c.name) + " under " + names.name().toStdString());
            const LocalNamesScope scope(names);
            compose();
            EXPECT_EQ(entry->getRepeat()->getStartRepeat(), start);
            EXPECT_EQ(entry->getRepeat()->getDueRepeat(), due);
            EXPECT_EQ(builtOccurrences(entry, horizon), expected);
            const OVLocale& locale = OVLocale::instance();
            const auto local = [&](const std::string& rule) {
                if (c.day >= 0)
                    return withLocalName(rule, " ", OVLocale::builtInDayName(c.day, true),
                        locale.getDayName(c.day, true));
                if (c.month >= 0)
                    return withLocalName(rule, "-", OVLocale::builtInMonthName(c.month, true),
                        locale.getMonthName(c.month, true));
                return rule;
            };
            entry->getRepeat()->setStartRepeat(local(start));
            entry->getRepeat()->setDueRepeat(local(due));
            EXPECT_EQ(builtOccurrences(entry, horizon), expected)
                << entry->getRepeat()->getStartRepeat();
        }
    }
}

// The count is a whole number of 1 or more: any other text is refused with its reason, Ok staying
// open on the field and storing nothing, until a whole number is typed.
TEST_F(MakeRepeat, CountIsAWholeNumberOrRefused)
{
    for (const char* count : { "2x", "abc", "0", "", "-3", "1.5" }) {
        SCOPED_TRACE(count);
        DiaryEntry* entry = task(OVDate::nullDate(), OVDate::nullDate());
        MakeRepeatQt dialog(m_plan.get(), entry);
        dialog.show();
        fill(dialog, { "Week", count });
        dialog.ok_pressed();
        EXPECT_TRUE(dialog.isVisible());
        const QLabel* reason = dialog.findChild<QLabel*>("reasonLabel");
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text().toStdString(),
            "Repeat every must be a whole number of 1 or more: \"" + std::string(count) + "\"");
        EXPECT_EQ(dialog.focusWidget(), dialog.repeatField());
        EXPECT_FALSE(entry->getRepeat()->isRepeating());
        EXPECT_EQ(entry->getRepeat()->getStartRepeat(), "");
        fill(dialog, { "Week", "2" });
        dialog.ok_pressed();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(entry->getRepeat()->getStartRepeat(), "+2 Weeks Mon 12:00AM");
    }
}

// The entry's own rules stay until the user picks another: a rule the dialog cannot show opens
// on no unit, named in the title, and a unit picked replaces it; a rule it shows is composed
// again only once a choice differs from the one it opened on.
TEST_F(MakeRepeat, OwnRulesAreKeptUntilAnotherIsPicked)
{
    const struct
    {
        const char* rule;
        Form form; // what the user then picks
        const char* unitShown;
        const char* kept; // the start rule after Ok on the form
    } cases[] = {
        { "+1 Workday", { "Day" }, "", "+1 Day  12:00AM" },
        { "+2 Weeks Fri 08:30AM", { "Week", "2" }, "Week", "+2 Weeks Fri 08:30AM" },
        { "+2 Weeks Fri 08:30AM", { "Week", "3" }, "Week", "+3 Weeks Mon 12:00AM" },
        { "+1 Month WorkdayFor Büro", { "Month" }, "", "+1 Month 1st 12:00AM" },
        { "+1 Day 09:00AM WorkdayFor Büro", { "Day", "1", true, "Büro" }, "Day",
            "+1 Day 09:00AM WorkdayFor Büro" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        DiaryEntry* entry = task(OVDate::nullDate(), OVDate::nullDate());
        entry->getRepeat()->setRepeating(true);
        entry->getRepeat()->setStartRepeat(c.rule);
        entry->getRepeat()->setDueRepeat(c.rule);
        MakeRepeatQt dialog(m_plan.get(), entry);
        EXPECT_EQ(dialog.repeatCombo()->currentText().toStdString(), c.unitShown);
        if (!*c.unitShown) {
            ASSERT_EQ(dialog.load(), OVErrC_ok);
            EXPECT_TRUE(dialog.findChild<QLabel*>("titleLabel")
                            ->text()
                            .contains(QString::fromUtf8(c.rule)));
        }
        fill(dialog, c.form);
        dialog.ok_pressed();
        EXPECT_EQ(entry->getRepeat()->getStartRepeat(), c.kept);
    }
}

// Cancel, Escape and the window frame leave the entry as it was.
TEST_F(MakeRepeat, OnlyOkChangesTheEntry)
{
    DiaryEntry* entry = task(OVDate::nullDate(), march(6, 17));
    entry->getRepeat()->setStartRepeat("+1 Week");
    const std::vector<std::function<void(QWidget*)>> closings = {
        [](QWidget* w) { QTest::mousePress(buttonOf(w, "Cancel"), Qt::LeftButton); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },
    };
    for (const auto& close : closings) {
        OvTest::answerModal([&](QWidget* window) {
            fill(*qobject_cast<MakeRepeatQt*>(window), { "Month", "2" });
            close(window);
        });
        EXPECT_EQ(MakeRepeatQt::run(m_plan.get(), entry, nullptr), OVErrC_ok);
        EXPECT_FALSE(entry->getRepeat()->isRepeating());
        EXPECT_EQ(entry->getRepeat()->getStartRepeat(), "+1 Week");
        EXPECT_EQ(entry->getRepeat()->getDueRepeat(), "");
    }
}

// The count is a typed number: read as the locale writes it, or refused on Ok with the dialog
// open and the entry as it was (under de_DE "2,5" once repeated every 2 days).
TEST_F(MakeRepeat, TheCountIsReadAsTheLocaleWritesItOrRefused)
{
    OvTest::TypedNumberLocale german("de_DE");
    const std::pair<const char*, const char*> cases[]
        = { { "1.000", "+1000 Days  12:00AM" }, { "2,5", nullptr }, { "2.5", nullptr } };
    for (const auto& [typed, start] : cases) {
        SCOPED_TRACE(typed);
        DiaryEntry* entry = task(OVDate::nullDate(), OVDate::nullDate());
        bool stayedOpen = false;
        OvTest::answerModal([&, typed = typed](QWidget* window) {
            fill(*qobject_cast<MakeRepeatQt*>(window), { "Day", typed });
            QTest::mousePress(buttonOf(window, "Ok"), Qt::LeftButton);
            stayedOpen = window->isVisible();
            if (stayedOpen)
                QTest::mousePress(buttonOf(window, "Cancel"), Qt::LeftButton);
        });
        EXPECT_EQ(MakeRepeatQt::run(m_plan.get(), entry, nullptr), OVErrC_ok);
        EXPECT_EQ(stayedOpen, start == nullptr);
        EXPECT_EQ(entry->getRepeat()->isRepeating(), start != nullptr);
        if (start) {
            EXPECT_EQ(entry->getRepeat()->getStartRepeat(), start);
        }
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }
}

// The occurrences the stored expressions give keep the entry's hours, month ends included.
TEST_F(MakeRepeat, ExpressionsGiveTheOccurrencesTheyDescribe)
{
    const auto occurrences = [this](DiaryEntry* entry, const Form& form, const OVDate& horizon) {
        MakeRepeatQt dialog(m_plan.get(), entry);
        fill(dialog, form);
        dialog.ok_pressed();
        return builtOccurrences(entry, horizon);
    };
    const struct
    {
        const char* name;
        OVDate start; // of an appointment an hour long
        Form form;
        OVDate horizon;
        std::vector<std::string> expected;
    } cases[] = {
        { "monthly on the 31st", at(2026, 1, 31, 10), { "Month" }, at(2027, 2, 1, 0),
            { "2026-01-31 10:00 31 11:00", "2026-02-28 10:00 28 11:00", "2026-03-31 10:00 31 11:00",
                "2026-04-30 10:00 30 11:00", "2026-05-31 10:00 31 11:00",
                "2026-06-30 10:00 30 11:00", "2026-07-31 10:00 31 11:00",
                "2026-08-31 10:00 31 11:00", "2026-09-30 10:00 30 11:00",
                "2026-10-31 10:00 31 11:00", "2026-11-30 10:00 30 11:00",
                "2026-12-31 10:00 31 11:00", "2027-01-31 10:00 31 11:00" } },
        { "monthly from the last day of a year", at(2026, 12, 31, 10), { "Month" },
            at(2027, 5, 1, 0),
            { "2026-12-31 10:00 31 11:00", "2027-01-31 10:00 31 11:00", "2027-02-28 10:00 28 11:00",
                "2027-03-31 10:00 31 11:00", "2027-04-30 10:00 30 11:00" } },
        { "every 2 months on the 30th", at(2026, 8, 30, 10), { "Month", "2" }, at(2027, 5, 1, 0),
            { "2026-08-30 10:00 30 11:00", "2026-10-30 10:00 30 11:00", "2026-12-30 10:00 30 11:00",
                "2027-02-28 10:00 28 11:00", "2027-04-30 10:00 30 11:00" } },
        { "every 2 months on the 15th", at(2026, 3, 15, 9), { "Month", "2" }, at(2026, 8, 1, 0),
            { "2026-03-15 09:00 15 10:00", "2026-05-15 09:00 15 10:00",
                "2026-07-15 09:00 15 10:00" } },
        { "daily", at(2026, 2, 27, 16), { "Day" }, at(2026, 3, 2, 0),
            { "2026-02-27 16:00 27 17:00", "2026-02-28 16:00 28 17:00",
                "2026-03-01 16:00 01 17:00" } },
        { "every 2 weeks", at(2026, 3, 3, 10), { "Week", "2" }, at(2026, 4, 1, 0),
            { "2026-03-03 10:00 03 11:00", "2026-03-17 10:00 17 11:00",
                "2026-03-31 10:00 31 11:00" } },
        { "yearly", at(2026, 3, 30, 10), { "Year" }, at(2028, 4, 1, 0),
            { "2026-03-30 10:00 30 11:00", "2027-03-30 10:00 30 11:00",
                "2028-03-30 10:00 30 11:00" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OVDate end = c.start + OVDuration(3600);
        EXPECT_EQ(occurrences(appointment(c.start, end), c.form, c.horizon), c.expected);
    }
}

// Make Repeat, Ok'd with Day, Week or Month on an hour's meeting at 01:30 or 02:30, a shift from
// 22:00 to 06:00 and a month-long appointment, in Berlin, New York and Nuuk around both changes:
// saved and read back, every occurrence's ends lie where their own rules put them on the clock
// (a month's last day at 17:00, 06:00 after every shift's night), its length is its hours on the
// clock (7 or 9 hours only for the shift over the change), none lasts no time or an hour too
// long, and every end shows the code its clock has then.
TEST_F(MakeRepeat, OccurrencesKeepTheirHoursOnTheClockAcrossTheChanges)
{
    using namespace OvRepeatClock;
    const std::string file
        = QFileInfo(m_params.path()).absoluteDir().filePath("plan.ovp").toStdString();
    const int count = 6;
    for (const ChangeNight& night : changeNights) {
        SCOPED_TRACE(night.name);
        ZoneScope zone(night.tz);
        struct Made
        {
            const Appointment* appointment;
            int unit;
            int id;
        };
        std::vector<Made> made;
        for (const Appointment& a : appointments) {
            for (const int unit : units) {
                const OVDateSlot first = occurrenceWalls(night, a, unit, 0);
                DiaryEntry* entry
                    = appointment(onMachine(first.getStart()), onMachine(first.getEnd()));
                OvTest::answerModal([unit](QWidget* window) {
                    fill(*qobject_cast<MakeRepeatQt*>(window),
                        { unit == RepeatRule::Day          ? "Day"
                                : unit == RepeatRule::Week ? "Week"
                                                           : "Month" });
                    QTest::mousePress(buttonOf(window, "Ok"), Qt::LeftButton);
                });
                ASSERT_EQ(MakeRepeatQt::run(m_plan.get(), entry, nullptr), OVErrC_ok);
                ASSERT_EQ(m_plan->commitTransaction("Make Repeat"), OVErrC_ok);
                made.push_back({ &a, unit, entry->getId() });
            }
        }
        ASSERT_EQ(m_plan->saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(m_plan->close(), OVErrC_ok);
        ASSERT_EQ(m_plan->openWritable(
                      file, false, "", true, m_plan->hasPartialFile(file), false, "", true),
            OVErrC_ok);
        for (const Made& m : made) {
            SCOPED_TRACE(std::string(m.appointment->name) + ", " + unitName(m.unit));
            DiaryEntry* entry = m_plan->getEntry(m.id);
            ASSERT_NE(entry, nullptr);
            const OVDate horizon = occurrenceWalls(night, *m.appointment, m.unit, count).getEnd()
                + OVDuration(24 * 3600);
            ASSERT_EQ(entry->getRepeat()->buildSlots(
                          horizon, RepeatAppointments, EntryRepeat::SlotCache::Rebuild),
                OVErrC_ok);
            std::vector<std::string> expected;
            for (int k = 0; k < count; ++k)
                expected.push_back(
                    expectedOccurrence(night, occurrenceWalls(night, *m.appointment, m.unit, k)));
            std::vector<std::string> shown;
            for (const OVDateSlot& slot : entry->getRepeat()->getSlotCache())
                shown.push_back(shownOccurrence(slot));
            shown.resize(std::min<std::size_t>(shown.size(), count));
            EXPECT_EQ(shown, expected);
        }
    }
}

// Make Repeat Monthly, pressed as a user presses it: an end on its month's last day after the
// start's day repeats on each month's last day; one on the 29th or 30th keeps the first
// occurrence's days and hours on the clock after its start (28 to 29 January repeats 28 to 29
// March, not 28 to 31); saved, reopened and read back.
TEST_F(MakeRepeat, AMonthlyAppointmentKeepsItsDaysAndHours)
{
    const std::string file
        = QFileInfo(m_params.path()).absoluteDir().filePath("plan.ovp").toStdString();
    const struct
    {
        const char* name;
        OVDate start;
        OVDate end;
        std::vector<std::string> expected;
    } cases[] = {
        { "28 to 29 January", at(2026, 1, 28, 9), at(2026, 1, 29, 17),
            { "2026-01-28 09:00 29 17:00", "2026-02-28 09:00 01 17:00", "2026-03-28 09:00 29 17:00",
                "2026-04-28 09:00 29 17:00" } },
        { "28 to 30 January", at(2026, 1, 28, 9), at(2026, 1, 30, 17),
            { "2026-01-28 09:00 30 17:00", "2026-02-28 09:00 02 17:00", "2026-03-28 09:00 30 17:00",
                "2026-04-28 09:00 30 17:00" } },
        { "a day on the last of February", at(2026, 2, 28, 9), at(2026, 2, 28, 17),
            { "2026-02-28 09:00 28 17:00", "2026-03-28 09:00 28 17:00",
                "2026-04-28 09:00 28 17:00" } },
        { "25 January to 5 February", at(2026, 1, 25, 9), at(2026, 2, 5, 17),
            { "2026-01-25 09:00 05 17:00", "2026-02-25 09:00 08 17:00", "2026-03-25 09:00 05 17:00",
                "2026-04-25 09:00 06 17:00" } },
        { "30 to 31 January", at(2026, 1, 30, 9), at(2026, 1, 31, 17),
            { "2026-01-30 09:00 31 17:00", "2026-02-28 09:00 01 17:00", "2026-03-30 09:00 31 17:00",
                "2026-04-30 09:00 01 17:00" } },
        { "to the month's last day", at(2026, 1, 1, 9), at(2026, 1, 31, 17),
            { "2026-01-01 09:00 31 17:00", "2026-02-01 09:00 28 17:00", "2026-03-01 09:00 31 17:00",
                "2026-04-01 09:00 30 17:00" } },
    };
    std::vector<int> ids;
    for (const auto& c : cases) {
        DiaryEntry* entry = appointment(c.start, c.end);
        OvTest::answerModal([](QWidget* window) {
            fill(*qobject_cast<MakeRepeatQt*>(window), { "Month" });
            QTest::mousePress(buttonOf(window, "Ok"), Qt::LeftButton);
        });
        ASSERT_EQ(MakeRepeatQt::run(m_plan.get(), entry, nullptr), OVErrC_ok);
        ASSERT_EQ(m_plan->commitTransaction("Make Repeat"), OVErrC_ok);
        ids.push_back(entry->getId());
    }
    ASSERT_EQ(m_plan->saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(m_plan->close(), OVErrC_ok);
    ASSERT_EQ(
        m_plan->openWritable(file, false, "", true, m_plan->hasPartialFile(file), false, "", true),
        OVErrC_ok);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        DiaryEntry* entry = m_plan->getEntry(ids[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(builtOccurrences(entry, at(2026, 5, 1, 0)), cases[i].expected);
    }
}

// Make Repeat Monthly on appointments beginning on the 28th to the 31st of each month of a year
// that has the day, ending the same day, the next day, on the month's last day and in the next
// month: saved, reopened and walked for more than a year (a leap February included), every
// occurrence begins in the month after the one before, on the first's day where the month has it
// and else on the month's last day, at the first's time, and none is shorter on the clock than
// the first.  By default each start day begins in every month with one of the ends, in turn;
// with OV_TEST_THOROUGH with each.
TEST_F(MakeRepeat, AMonthlyAppointmentFromTheEndOfAMonthKeepsItsDay)
{
    const std::string file
        = QFileInfo(m_params.path()).absoluteDir().filePath("plan.ovp").toStdString();
    const auto wallMinutes = [](const OVDate& date) {
        const OVDateDetails d(date, OVZoneKeep);
        return OVDate(d.m_year, d.m_month, d.m_dayMonth, d.m_hour, d.m_minute, 0, 0, 0).toTimeT()
            / 60;
    };
    const struct
    {
        const char* name;
        // The end's day from the start's month (0: the month's last day) and its month after
        // the start's.
        int day;
        int months;
    } ends[] = { { "the same day", -1, 0 }, { "the next day", -2, 0 },
        { "the month's last day", 0, 0 }, { "the 2nd of the next month", 2, 1 } };
    struct Made
    {
        std::string name;
        int id;
        int day;
    };
    std::vector<Made> made;
    for (int day = 28; day <= 31; ++day) {
        for (int month = 1; month <= 12; ++month) {
            if (day > daysInMonth(month - 1, 2027))
                continue;
            for (std::size_t i = 0; i < std::size(ends); ++i) {
                const auto& e = ends[i];
                if (OvTest::thoroughness() == 1 && (month + i) % std::size(ends) != 0)
                    continue;
                const OVDate start = at(2027, month, day, 9);
                const int endDay = e.day == -1 ? day
                    : e.day == -2              ? day + 1
                    : e.day == 0               ? daysInMonth(month - 1, 2027)
                                               : e.day;
                const OVDate end = at(2027, month + e.months, endDay, 17);
                DiaryEntry* entry = appointment(start, end);
                OvTest::answerModal([](QWidget* window) {
                    fill(*qobject_cast<MakeRepeatQt*>(window), { "Month" });
                    QTest::mousePress(buttonOf(window, "Ok"), Qt::LeftButton);
                });
                ASSERT_EQ(MakeRepeatQt::run(m_plan.get(), entry, nullptr), OVErrC_ok);
                ASSERT_EQ(m_plan->commitTransaction("Make Repeat"), OVErrC_ok);
                made.push_back({ start.format("%d %b %Y") + " to " + e.name, entry->getId(), day });
            }
        }
    }
    ASSERT_EQ(m_plan->saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(m_plan->close(), OVErrC_ok);
    ASSERT_EQ(
        m_plan->openWritable(file, false, "", true, m_plan->hasPartialFile(file), false, "", true),
        OVErrC_ok);
    const int count = 15;
    for (const Made& m : made) {
        SCOPED_TRACE(m.name);
        DiaryEntry* entry = m_plan->getEntry(m.id);
        ASSERT_NE(entry, nullptr);
        const OVDateDetails first(entry->getSpent()->getDatePair().orig.getStart(), OVZoneKeep);
        ASSERT_EQ(entry->getRepeat()->buildSlots(
                      at(2029, 4, 1, 0), RepeatAppointments, EntryRepeat::SlotCache::Rebuild),
            OVErrC_ok);
        const std::vector<OVDateSlot>& walked = entry->getRepeat()->getSlotCache();
        ASSERT_GE(walked.size(), std::size_t(count));
        const std::int64_t length
            = wallMinutes(walked[0].getEnd()) - wallMinutes(walked[0].getStart());
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(k);
            const OVDateDetails s(walked[k].getStart(), OVZoneKeep);
            EXPECT_EQ(s.m_year * 12 + s.m_month, first.m_year * 12 + first.m_month + k);
            EXPECT_EQ(s.m_dayMonth + 1, std::min(m.day, daysInMonth(s.m_month, s.m_year)));
            EXPECT_EQ(s.m_hour, 9);
            EXPECT_EQ(s.m_minute, 0);
            EXPECT_GE(wallMinutes(walked[k].getEnd()) - wallMinutes(walked[k].getStart()), length);
        }
    }
}

} // namespace

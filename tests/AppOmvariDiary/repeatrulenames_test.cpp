// Repeat rules written with a locale's day and month names: never taken for the repeat dialog's
// own words, and read back with every occurrence they had.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdateparser.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/LibDate/datetextfixture.h"
#include "tests/common/thoroughness.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace Omvari;
using OvDateFormatTest::LocalNamesScope;

// The locales rules are written under: by default those whose names are also words the dialog
// writes ("st", Wednesday in Czech and Slovak, is the ordinal ending of "1st") and a few whose
// names are the built-in names of other days or months; with OV_TEST_THOROUGH every locale Qt has.
std::vector<QLocale> ruleLocales()
{
    if (OvTest::thoroughness() > 1) {
        const QList<QLocale> all = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
        return std::vector<QLocale>(all.begin(), all.end());
    }
    std::vector<QLocale> locales;
    for (const char* name : { "cs_CZ", "sk_SK", "es_MX", "ha_NG", "to_TO", "en_US" })
        locales.emplace_back(QString::fromLatin1(name));
    return locales;
}

// A day (a month) as rules name it: 0 Sunday .. 6 Saturday (0 January .. 11 December).
struct Named
{
    bool month;
    int index;
};

// Every name the locale gives the day or month, short and long, in a date and standing alone,
// and the names the user's names in use give it (the locale's, set in use by the caller).
std::set<std::string> namesOf(const QLocale& locale, const Named& named)
{
    std::set<std::string> names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty())
            names.insert(name.toStdString());
    };
    const OVLocale& inUse = OVLocale::instance();
    for (const QLocale::FormatType form : { QLocale::ShortFormat, QLocale::LongFormat }) {
        const bool shortForm = form == QLocale::ShortFormat;
        if (named.month) {
            add(locale.monthName(named.index + 1, form));
            add(locale.standaloneMonthName(named.index + 1, form));
            add(QString::fromStdString(inUse.getMonthName(named.index, shortForm)));
        } else {
            const int qtDay = named.index == 0 ? 7 : named.index; // Qt counts Monday 1 .. Sunday 7
            add(locale.dayName(qtDay, form));
            add(locale.standaloneDayName(qtDay, form));
            add(QString::fromStdString(inUse.getDayName(named.index, shortForm)));
        }
    }
    return names;
}

// The forms of the dialog's weekly or yearly rules, "%s" where the day or month name stands.
std::vector<const char*> formsOf(const Named& named)
{
    if (named.month)
        return { "+1 Year 15-%s 10:00AM", "+2 Years 1-%s 12:00AM" };
    return { "+1 Week %s 10:00AM", "+2 Weeks %s 09:30PM Workday",
        "+1 Week %s 12:00AM FixedFor Work" };
}

std::string written(const char* form, const std::string& name)
{
    return replaceText(form, "%s", name);
}

std::string builtInName(const Named& named)
{
    return named.month ? OVLocale::builtInMonthName(named.index, true)
                       : OVLocale::builtInDayName(named.index, true);
}

// Berlin time; now is Sunday 1 March 2026, 12:00.
class RepeatRuleNames : public DateTextTest
{
protected:
    void SetUp() override
    {
        DateTextTest::SetUp();
        setNow(local(2026, 3, 1, 12, 0, 0));
    }

    // Runs check for every day and month of every locale of ruleLocales, with its names in use.
    template <typename Check> static void forEachNamed(Check check)
    {
        for (const QLocale& locale : ruleLocales()) {
            SCOPED_TRACE(locale.name().toStdString());
            const LocalNamesScope scope(locale);
            for (int i = 0; i < 19; ++i)
                check(locale, i < 7 ? Named { false, i } : Named { true, i - 7 });
        }
    }

    // The occurrences entry's rules build before horizon, as dates.
    static std::vector<OVDateSlot> occurrences(DiaryEntry* entry, const OVDate& horizon)
    {
        EXPECT_EQ(entry->getRepeat()->buildSlots(
                      horizon, RepeatAppointments | RepeatTasks, EntryRepeat::SlotCache::Rebuild),
            OVErrC_ok);
        return entry->getRepeat()->getSlotCache();
    }

    OvEntryTest::TestPlan t;
};

// A rule written with any name a locale gives a day or a month, in the place the dialog's rules
// give it, is taken for the dialog's own words only where it reads under the built-in names as
// the rule with the built-in name does: it is never read as another day, month or word.
TEST_F(RepeatRuleNames, NoLocalesNameIsTakenForTheDialogsWords)
{
    const OVDate base = local(2026, 3, 4, 10, 0, 0);
    const auto read = [&base](const std::string& rule) {
        return parseDate(rule, nullptr, &base, OVZoneDefault, OVDateNames::BuiltIn);
    };
    forEachNamed([&](const QLocale& locale, const Named& named) {
        for (const std::string& name : namesOf(locale, named)) {
            for (const char* form : formsOf(named)) {
                const std::string rule = written(form, name);
                if (RepeatRun::namesOf(rule) != OVDateNames::BuiltIn)
                    continue;
                EXPECT_EQ(read(rule), read(written(form, builtInName(named))))
                    << rule << " taken for the dialog's words";
            }
        }
    });
}

// Each word of the dialog counts as its own only in the place the dialog puts it: the rules it
// composes read with the built-in names, and a rule with another word, or one of its words in
// another place, with the user's names.
TEST_F(RepeatRuleNames, TheDialogsWordsCountOnlyInTheirPlaces)
{
    for (const char* own : { "+1 Day  12:00AM", "+3 Weeks Mon 12:00AM Workday",
             "+1 Day 10:00AM FixedFor Work", "+1 Day  12:00AM WorkdayFor Büro",
             "+1 Month 15th 09:00AM", "+3 Months 01th 09:00AM", "1st +2 Months +-1 Day 11:59PM",
             "1st +1 Month 30th OrLast 09:00AM", "1st +2 Months 31th OrLast 10:00AM",
             "+2 Years 1-Jan 12:00AM", "+1 Year 03-Mar 09:00AM", "+1 Week Sun 11:59PM Fixed" })
        EXPECT_EQ(RepeatRun::namesOf(own), OVDateNames::BuiltIn) << own;
    for (const char* foreign :
        { "+1 Week st 10:00AM", "+1 Week nd", "+1 Week Wed AM", "+1 Week Day 10:00AM",
            "+1 Year 15-Wed 10:00AM", "+1 Mon", "+1 Week Fixed 10:00AM", "+1 Year 15-bře 10:00AM" })
        EXPECT_EQ(RepeatRun::namesOf(foreign), OVDateNames::User) << foreign;
}

// Every form of the dialog's rules in working days (a step in them, or the work-day piece at the
// end, with and without a time type's name) is judged in the dialog's words under every locale,
// and its occurrences are those the user's names give.
TEST_F(RepeatRuleNames, WorkDayRulesAreTheDialogsWords)
{
    const char* const rules[] = { "+1 Workday", "+2 Workdays 09:00AM", "+1 Fixed",
        "+1 Day 10:00AM Workday", "+2 Days 08:30PM Fixed", "+1 Week Mon 10:00AM WorkdayFor Work",
        "+1 Day  12:00AM FixedFor Night", "+3 Workdays FixedFor Night 05:00PM" };
    for (const char* name : { "en_US", "cs_CZ", "fi_FI" }) {
        const LocalNamesScope scope { QLocale(QString::fromLatin1(name)) };
        for (const char* rule : rules) {
            SCOPED_TRACE(std::string(name) + " " + rule);
            EXPECT_EQ(RepeatRun::namesOf(rule), OVDateNames::BuiltIn);
            RepeatRun run;
            OVDate judged = local(2026, 3, 4, 10, 0, 0);
            OVDate user = judged;
            for (int i = 0; i < 12; ++i) {
                judged = run.apply(rule, judged);
                user = parseDate(rule, nullptr, &user);
                ASSERT_TRUE(judged.isValid()) << i;
                ASSERT_EQ(judged, user) << i;
            }
        }
    }
}

// The place a rule of each kind names, at 10:00 on the day, and its rules with name in it.
struct Placed
{
    OVDate start;
    OVDate horizon; // where a year of weeks, or four years, end
    std::string startRule;
    std::string dueRule;
};

// A weekly appointment on the day from the week of Wednesday 4 March 2026, or a yearly one on the
// 15th of the month from 2026, an hour long.
Placed placed(const Named& named, const std::string& name)
{
    if (named.month)
        return { OVDate(2026, named.index, 14, 10, 0, 0, 0, OVZoneLocal),
            OVDate(2030, 0, 0, 0, 0, 0, 0, OVZoneLocal), "+1 Year 15-" + name + " 10:00AM",
            "+1 Year 15-" + name + " 11:00AM" };
    return { OVDate(2026, 2, 3 + (named.index + 4) % 7, 10, 0, 0, 0, OVZoneLocal),
        OVDate(2027, 2, 3, 0, 0, 0, 0, OVZoneLocal), "+1 Week " + name + " 10:00AM",
        "+1 Week " + name + " 11:00AM" };
}

// Rules written with a locale's names, as the repeat dialog wrote them before it wrote the built-in
// names (weekdays short, months short and long) and as a user types them, keep every occurrence
// of the rules with the built-in names: a weekly appointment every week, a yearly one every year,
// and a task whose repeat begins in 2040 its first start and due.  A name the locale's own reader
// does not read as its day or month (one shared by two days) never gave occurrences, and is
// passed over.
TEST_F(RepeatRuleNames, RulesWithALocalesNamesKeepEveryOccurrence)
{
    const OVDate begins = local(2040, 1, 2, 12, 0, 0);
    forEachNamed([&](const QLocale&, const Named& named) {
        const OVLocale& locale = OVLocale::instance();
        std::set<std::string> names;
        names.insert(named.month ? locale.getMonthName(named.index, true)
                                 : locale.getDayName(named.index, true));
        if (named.month)
            names.insert(locale.getMonthName(named.index, false));
        const Placed builtIn = placed(named, builtInName(named));
        const auto appointment = [&](const Placed& rules) {
            DiaryEntry* entry = t.add("Meeting", nullptr, 'A');
            entry->getSpent()->setDate(OVDateSlot(builtIn.start, builtIn.start + OVDuration(3600)));
            entry->getRepeat()->setRepeating(true);
            entry->getRepeat()->setStartRepeat(rules.startRule);
            entry->getRepeat()->setDueRepeat(rules.dueRule);
            return occurrences(entry, rules.horizon);
        };
        const auto notBegun = [&](const Placed& rules) {
            DiaryEntry* entry = t.add("Report");
            EntryRepeat& repeat = *entry->getRepeat();
            repeat.setRepeating(true);
            repeat.setStartRepeat(rules.startRule);
            repeat.setDueRepeat(rules.dueRule);
            repeat.setRepeatRange(OVDateSlot(begins, OVDate::infinite()));
            entry->getTime()->initCalculated(nullptr, t.plan, std::string());
            repeat.buildExclusions();
            repeat.calculate(true, entry->getTime(), entry->getCommand());
            return OVDateSlot(entry->getTime()->getOwnStartAfter(), entry->getTime()->getOwnDue());
        };
        const std::vector<OVDateSlot> every = appointment(builtIn);
        ASSERT_GE(every.size(), named.month ? 4u : 52u);
        const OVDateSlot first = notBegun(builtIn);
        ASSERT_TRUE(first.getStart() > begins);
        for (const std::string& name : names) {
            const Placed rules = placed(named, name);
            SCOPED_TRACE(rules.startRule);
            if (parseDate(rules.startRule, nullptr, &builtIn.start)
                != parseDate(builtIn.startRule, nullptr, &builtIn.start))
                continue;
            EXPECT_EQ(appointment(rules), every);
            EXPECT_EQ(notBegun(rules), first);
        }
    });
}

} // namespace

// Tests of the plan properties page: what it shows, which work hours it stores or refuses, and
// when it marks the plan modified.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/qt/window/propertiesqt.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/common/typednumbercases.h"

#include <QLabel>
#include <QLocale>

namespace {

using namespace TaskDialogTest;

// The page on a new plan, with a settings store of its own.
class Properties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hours per day sit in the shared OVLocale, which applySettings sets along with the
        // plan. They are saved before the asserts because TearDown runs even when one of these
        // fails, and it would then restore the member's 24.0.
        m_hoursBefore = OVLocale::instance().getHoursPerDay();
        // The plan must be set before load, which fills the fields from it.
        ASSERT_EQ(page.setDiary(&m_plan), OVErrC_ok);
        ASSERT_EQ(page.load(), OVErrC_ok);
    }
    void TearDown() override
    {
        // Without this a test that applied 7.5 would leave later tests in the same process
        // counting days of 7.5 hours.
        OVLocale::instance().setHoursPerDay(m_hoursBefore);
        // A refused applySettings leaves its error pending in a queue shared by the whole process,
        // so it is emptied for the next test.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    DiarySettings& settings() { return m_plan.getSettings(); }
    // The plan's update count. The tests compare it before and after a step and do not rely on its
    // absolute value.
    int changes() const { return m_plan.getLastUpdate(); }

    OvTest::TempParams m_params;
    // Declared before the page, which is given its address, so that the page is destroyed first.
    Diary m_plan;
    PropertiesQt page;
    double m_hoursBefore = 24.0;
};

TEST_F(Properties, ANewPlanShowsItsLookaheadGreyedAndItsHours)
{
    EXPECT_EQ(page.windowTitle(), "Diary Properties");
    const QString note = page.findChild<QLabel*>("label_4")->text();
    EXPECT_TRUE(note.contains("These settings apply to this diary file only."))
        << note.toStdString();
    // The note is rich text, so its red shows up as markup in the label's text.
    EXPECT_TRUE(note.contains("color:#ff0000")) << note.toStdString();
    EXPECT_EQ(page.lookaheadField()->text(), "1 year");
    EXPECT_FALSE(page.lookaheadField()->isEnabled());
    EXPECT_EQ(page.workHoursField()->text(), "24.0");

    // Applying what load showed changes nothing.
    const int before = changes();
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(settings().getLookahead(), "1 year");
}

TEST_F(Properties, WorkHoursAreStoredOnlyWhenTheyChange)
{
    // The rows build on each other, as the plan is not reset between them: "7.5" marks the plan
    // because 24 was stored, "7.50" does not because 7.5 already is, and "8" does again.
    const struct
    {
        const char* text;
        double hours;
        bool marks;
    } cases[] = {
        { "24", 24.0, false },
        { "24.00", 24.0, false },
        { " 24.0 ", 24.0, false },
        { "7.5", 7.5, true },
        { "7.50", 7.5, false },
        { "8", 8.0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = changes();
        page.workHoursField()->setText(c.text);
        ASSERT_EQ(page.applySettings(), OVErrC_ok);
        EXPECT_EQ(settings().getWorkHours(), c.hours);
        // The plan and the locale must agree after each row, also when the plan was not marked.
        EXPECT_EQ(OVLocale::instance().getHoursPerDay(), c.hours);
        EXPECT_EQ(changes() != before, c.marks);
    }
}

// Hours with more decimals than the page shows keep their value while the field shows the text
// it was filled with, also typed again; another text is read as typed.
TEST_F(Properties, HoursShownRoundedKeepTheirValueUntilTheTextChanges)
{
    // With one decimal 7.75 shows as "7.8". That same text keeps 7.75, while "7.80" is a different
    // text and stores 7.8. "7.75" is read as typed too, but equals the stored hours and so marks
    // nothing.
    const struct
    {
        const char* text; // null: left as shown
        double hours;
    } cases[] = {
        { nullptr, 7.75 },
        { "7.8", 7.75 },
        { "7.80", 7.8 },
        { "7.75", 7.75 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "as shown");
        // Each row starts again from 7.75 and a fresh load, so that the text the field was filled
        // with is "7.8" each time. The count is read only after this, to measure applySettings
        // alone.
        settings().setWorkHours(7.75);
        ASSERT_EQ(page.load(), OVErrC_ok);
        EXPECT_EQ(page.workHoursField()->text(), "7.8");
        const int before = changes();
        if (c.text)
            page.workHoursField()->setText(c.text);
        ASSERT_EQ(page.applySettings(), OVErrC_ok);
        EXPECT_EQ(settings().getWorkHours(), c.hours);
        EXPECT_EQ(changes() != before, c.hours != 7.75);
    }
}

TEST_F(Properties, HoursThatAreNoWorkingDayAreRefusedNamingTheField)
{
    // Stores hours other than the initial 24, so that a refusal which fell back to the default
    // would show.
    page.workHoursField()->setText("7.5");
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    // Zero, negative hours and more than 24 are out of range, though 24 itself is accepted.
    // "1e400" is beyond the largest double, "nan" compares false with both limits, and "7.5h" has
    // text left after the number.
    for (const char* text : { "abc", "", "0", "-3", "24.5", "7,5", "1e400", "nan", "7.5h" }) {
        SCOPED_TRACE(text);
        const int before = changes();
        page.workHoursField()->setText(text);
        const int status = page.applySettings();
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(severityOf(status), OVSeverityUser);
        EXPECT_NE(pendingErrorMessage().find("Work Hours"), std::string::npos)
            << pendingErrorMessage();
        // Emptied in each round, or the next text's check could read this one's message.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        EXPECT_EQ(settings().getWorkHours(), 7.5);
        EXPECT_EQ(OVLocale::instance().getHoursPerDay(), 7.5);
        EXPECT_EQ(changes(), before);
    }
}

TEST_F(Properties, NumbersKeepTheirPointUnderAnotherLocale)
{
    const QLocale before;
    // The page does not follow Qt's default locale: under German that would write 7.5 as "7,5" and
    // read a point differently.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    settings().setWorkHours(7.5);
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(page.workHoursField()->text(), "7.5");
    page.workHoursField()->setText("6.25");
    EXPECT_EQ(page.applySettings(), OVErrC_ok);
    QLocale::setDefault(before);
    EXPECT_EQ(settings().getWorkHours(), 6.25);
}

// Work Hours typed under each locale are stored as that locale writes the number, or refused
// with a reason that says how to write it; the hours shown are written as the locale writes
// them and read back as themselves.
TEST_F(Properties, WorkHoursTypedUnderEachLocaleAreStoredAsTheyReadOrRefused)
{
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        for (const char* text : OvTest::typedNumberTexts) {
            SCOPED_TRACE(std::string(locale) + " " + text);
            // Back to 7.5 for each text, so that a refusal can be told by the hours staying at
            // 7.5.
            settings().setWorkHours(7.5);
            ASSERT_EQ(page.load(), OVErrC_ok);
            EXPECT_EQ(page.workHoursField()->text().toStdString(),
                OVLocale::instance().formatNumber(7.5, "%.1f"));
            // Holds the number the text reads as under this locale, or nothing when it is not a
            // number there. A readable number above 24 is no working day either, so it is cleared
            // to count as refused.
            auto expected = OvTest::typedNumberExpected(locale, text);
            if (expected && *expected > 24)
                expected.reset();
            page.workHoursField()->setText(QString::fromUtf8(text));
            const int status = page.applySettings();
            EXPECT_EQ(isError(status), !expected);
            EXPECT_EQ(settings().getWorkHours(), expected ? *expected : 7.5);
            if (!expected) {
                EXPECT_NE(pendingErrorMessage().find("Work Hours"), std::string::npos)
                    << pendingErrorMessage();
                // The helper is asked again because expected is also empty for numbers above 24.
                // Those are written correctly, so their message must not explain the decimal
                // point; only a text that cannot be read as a number gets that hint.
                const bool misWritten = OvTest::typedNumberExpected(locale, text) == std::nullopt;
                EXPECT_EQ(
                    pendingErrorMessage().find("decimal point") != std::string::npos, misWritten)
                    << pendingErrorMessage();
            }
            while (OVError::instance()->hasPendingError())
                OVError::instance()->popPendingError();
        }
    }
}

TEST_F(Properties, ALookaheadFromThePlanRoundTripsAsTyped)
{
    // The text has a letter outside ASCII, so it comes back equal only if the page reads and
    // writes the plan's string as UTF-8.
    settings().setLookahead("3 Wochen für Müller");
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(page.lookaheadField()->text(), QString::fromUtf8("3 Wochen für Müller"));
    const int before = changes();
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    EXPECT_EQ(settings().getLookahead(), "3 Wochen für Müller");
    EXPECT_EQ(changes(), before);
}

TEST_F(Properties, ThePreferencesOkAppliesThePageAndCancelDoesNot)
{
    // A second page on the same plan, loaded and applied by the preferences dialog instead of by
    // the test itself.
    auto* shown = new PropertiesQt();
    ASSERT_EQ(shown->setDiary(&m_plan), OVErrC_ok);
    OVSettingsQt preferences;
    ASSERT_EQ(preferences.addPage(shown, ":/images/32/Calculate.png"), OVErrC_ok);
    ASSERT_EQ(preferences.load(), OVErrC_ok);
    EXPECT_EQ(shown->workHoursField()->text(), "24.0");
    shown->workHoursField()->setText("7.5");
    preferences.cancel_pressed();
    EXPECT_EQ(settings().getWorkHours(), 24.0);

    const int before = changes();
    // Cancel left the typed "7.5" in the field and nothing was loaded since, so this OK applies
    // the text typed before the Cancel.
    preferences.ok_pressed();
    EXPECT_EQ(settings().getWorkHours(), 7.5);
    EXPECT_GT(changes(), before);
    // A day of a duration text now counts 7.5 hours.
    OVDuration day;
    // The duration parser takes the length of a day from the locale, which OK has set: 7.5 hours
    // are 7 * 3600 + 1800 = 27000 seconds.
    day.setText("1d", 0);
    EXPECT_EQ(day, OVDuration(7 * 3600 + 1800));
}

} // namespace

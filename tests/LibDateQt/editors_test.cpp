// The zone and repeat editors.
#include "tests/LibGui/qt/guitest.h"

#include "LibDate/date/ovdaterepeat.h"
#include "LibDateQt/ovzoneeditorsqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// Drives the zone and repeat dialogs as a user would: finds child widgets by object name, types,
// ticks or presses, then reads the outcome from zone(), result() or editRepeat(). The zone tests
// rest on one encoding, twice the offset in seconds with the daylight-saving bit lowest. The
// repeat test edits through the dialog's own copy and looks at the caller's rule after rejecting
// and after accepting.
TEST(TimezoneEditor, OffsetsDaylightSavingAndCancel)
{
    OvTest::TempParams params;
    const int given = 2 * 3600 + 1; // GMT+1 with the daylight-saving bit
    OVTimezoneQt editor(given);
    auto* other = editor.findChild<QRadioButton*>("otherZoneCheck");
    auto* offset = editor.findChild<QLineEdit*>("offsetField");
    auto* dst = editor.findChild<QCheckBox*>("dstCheck");
    EXPECT_FALSE(other->isChecked());
    offset->setText("5");
    EXPECT_TRUE(other->isChecked()); // typing chose the offset
    const int plusFive = editor.zone();
    offset->setText("+5");
    EXPECT_EQ(editor.zone(), plusFive);
    // Masking the lowest bit leaves twice the offset in seconds: 2 * 5 * 3600 = 36000, whatever
    // the daylight-saving box holds.
    EXPECT_EQ(plusFive & ~1, 2 * 5 * 3600);
    dst->setChecked(!dst->isChecked());
    EXPECT_NE(editor.zone(), plusFive);
    editor.findChild<QRadioButton*>("localZoneCheck")->setChecked(true);
    EXPECT_EQ(editor.zone(), 90000);
    editor.show();
    // Only a press is sent, with no release, so the buttons must act on the press itself.
    QTest::mousePress(editor.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(editor.result(), 0);
    EXPECT_EQ(editor.zone(), given);
}

// An offset that no zone has, or one whose daylight hour passes +14:00, is refused with its
// reason: the zone stays the one read before it and Ok does not close; the zones nearest the
// limits are taken.
TEST(TimezoneEditor, AnOffsetNoZoneHasIsRefused)
{
    OvTest::TempParams params;
    const struct
    {
        const char* offset;
        bool dst;
        // Zero can mark a refusal because no row expects plain GMT, which would encode to 0. For
        // the rest, +13:45 gives 2 * 49500 = 99000, and 13 with daylight saving gives 93600 + 1.
        // By the same sum 12:30 would give 90000, the value the local zone has in the test above.
        int zone; // 0: refused
    } cases[] = {
        { "12:30", false, 0 },
        { "+15", false, 0 },
        { "-14:30", false, 0 },
        { "+14:15", false, 0 },
        { "+12:30", true, 0 },
        { "14", true, 0 },
        { "+13:45", false, 99000 },
        { "+14", false, 100800 },
        { "-12", false, -86400 },
        { "13", true, 93601 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        OVTimezoneQt editor(7201);
        editor.show();
        editor.findChild<QCheckBox*>("dstCheck")->setChecked(c.dst);
        // Read after the box is set, since ticking alone can change the zone; only the typed
        // offset must have no effect.
        const int before = editor.zone();
        editor.findChild<QLineEdit*>("offsetField")->setText(c.offset);
        auto* reason = editor.findChild<QLabel*>("reasonLabel");
        ASSERT_NE(reason, nullptr);
        QTest::mousePress(editor.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        if (c.zone == 0) {
            EXPECT_EQ(editor.zone(), before);
            EXPECT_FALSE(reason->isHidden());
            // The reason names the offset typed.
            const std::string typed
                = std::string(c.offset[0] == '-' || c.offset[0] == '+' ? "" : "+") + c.offset;
            // A missing sign is shown as plus: "12:30" is looked for as "GMT+12:30", "-14:30" as
            // "GMT-14:30".
            EXPECT_NE(reason->text().toStdString().find("GMT" + typed), std::string::npos)
                << reason->text().toStdString();
            EXPECT_TRUE(editor.isVisible()); // Ok did not close
            continue;
        }
        EXPECT_EQ(editor.zone(), c.zone);
        // isHidden() tells whether the label itself was hidden, so the closed dialog around it
        // does not make this pass.
        EXPECT_TRUE(reason->isHidden());
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.result(), 1);
    }
}

// Rows count from 0, and a wrong list name or row would crash here, as nothing is checked for
// null.
void check(OVDateRepeatQt& editor, const char* list, int row)
{
    auto* days = editor.findChild<OVSelectListQt*>(list);
    OVSelectListQt::findCheckBox(days->itemWidget(days->topLevelItem(row), 0))->setChecked(true);
}

TEST(RepeatEditor, OneKindAtATimeAndRejectLeavesTheRule)
{
    OvTest::TempParams params;
    OVDateRepeat rule;
    rule.setMonthDays({ 1, 15 });
    OVDateRepeatQt editor(&rule);
    editor.load();
    check(editor, "weekdayList", 1);
    check(editor, "weekdayList", 3);
    // The row number is the stored value, and the first tick has already dropped the month days 1
    // and 15.
    EXPECT_EQ(editor.editRepeat().getWeekDays(), (std::vector<int> { 1, 3 }));
    EXPECT_TRUE(editor.editRepeat().getMonthDays().empty());
    EXPECT_TRUE(editor.editRepeat().getYearDays().empty());
    // -1 means that no day count is set.
    EXPECT_EQ(editor.editRepeat().getDays(), -1);
    editor.findChild<QLineEdit*>("daysField")->setText("3");
    EXPECT_EQ(editor.editRepeat().getDays(), 3);
    EXPECT_TRUE(editor.editRepeat().getWeekDays().empty());
    editor.on_buttonBox_rejected();
    EXPECT_EQ(rule.getMonthDays(), (std::vector<int> { 1, 15 }));
    EXPECT_EQ(rule.getDays(), -1);

    // The rule still holds 1 and 15 here, so accepting must replace the old kind, not add to it.
    OVDateRepeatQt accepting(&rule);
    accepting.load();
    check(accepting, "yearList", 40);
    accepting.on_buttonBox_accepted();
    EXPECT_EQ(rule.getYearDays(), (std::vector<int> { 40 }));
    EXPECT_TRUE(rule.getMonthDays().empty());
}

} // namespace

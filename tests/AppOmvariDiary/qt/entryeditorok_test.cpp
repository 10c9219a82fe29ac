// Tests of the entry editor's Ok: a refused field keeps the editor open, a field left as loaded
// writes nothing.
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/qt/entryeditorfixture.h"

#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

using namespace Omvari;

class EntryEditorOk : public EntryEditor
{
protected:
    static QPushButton* button(DiaryEntryQt& editor, const char* text)
    {
        for (QPushButton* candidate : editor.findChildren<QPushButton*>()) {
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }
    static QLineEdit* lineOf(OVFormQt* form, const char* tag)
    {
        OVFormItemQt* item = form->findItem(tag);
        return item ? qobject_cast<QLineEdit*>(item->fieldWidget()) : nullptr;
    }
    // A click on the tab that holds page, as the user makes it.
    static void clickTab(DiaryEntryQt& editor, QWidget* page)
    {
        QTabWidget* tabs = editor.form().tabWidget;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(
            bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabs->indexOf(page)).center());
        ASSERT_EQ(tabs->currentWidget(), page);
    }
    static OVDate local(int year, int month, int day, int hour)
    {
        return OVDate(year, month - 1, day - 1, hour, 0, 0, 0, OVZoneLocal);
    }
};

// Ok while a field's text is refused does not close: the editor stays on that field (its tab
// brought to the front, the field focused and showing what was typed), the yellow line says why,
// and nothing is stored; the entry holds what it held, also a due in 2040 whose two-digit text
// would read back a century early.  Once the text is mended, Ok stores it with the other changes;
// Cancel after the refused Ok leaves the entry as stored before.  Ok is clicked, or pressed as
// Ctrl+Return with the focus still in the field.
TEST_F(EntryEditorOk, OkWithARefusedFieldStaysOnItAndStoresNothing)
{
    OvDateFormatTest::DateFormatScope scope;
    OVLocale::instance().setDateFormat(0); // dd/mm/yy, as the texts below are written
    enum Press { Click, CtrlReturn };
    struct Case
    {
        const char* name;
        OVDate due; // the task's due before the edit
        const char* tag;
        bool onRepeatingTab;
        const char* refused;
        const char* reason;
        const char* mended;
        std::function<bool(DiaryEntry&)> holdsMended;
        Press press;
    };
    const Case cases[] = {
        { "a weekday that is not the date's", local(2027, 1, 5, 10), "Due_Date", false,
            "Mon 05/01/27 14:00", "Due Date: Mon 05/01/27 14:00", "Tue 05/01/27 14:00",
            [](DiaryEntry& e) { return e.getTime()->getOwnDue() == local(2027, 1, 5, 14); },
            Click },
        { "a due in 2040", local(2040, 1, 5, 9), "Due_Date", false, "Mon 05/01/27 14:00",
            "Due Date: Mon 05/01/27 14:00", "Tue 05/01/27 14:00",
            [](DiaryEntry& e) { return e.getTime()->getOwnDue() == local(2027, 1, 5, 14); },
            CtrlReturn },
        { "no length", local(2027, 1, 5, 10), "Duration", false, "abc",
            "Duration: Invalid duration value: abc", "3:00",
            [](DiaryEntry& e) { return e.getTime()->getDuration() == OVDuration(3 * 3600); },
            Click },
        { "a field of another tab", local(2040, 1, 5, 9), "Begin_Repeating", true, "31/04/27",
            "Begin Repeating: 31/04/27 is no date", "30/04/27 08:00",
            [](DiaryEntry& e) {
                return e.getRepeat()->getRepeatRangePair().orig.getStart() == local(2027, 4, 30, 8);
            },
            Click },
    };
    for (const Case& c : cases) {
        for (const bool mend : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (mend ? ", mended" : ", cancelled"));
            const int task = add('T', "Write report");
            entry(task).getTime()->setDue(c.due);
            settle();
            const std::string before = entryText(task);
            const std::string fieldBefore = entry(task).getFieldText(c.tag, "");
            bool stayed = false;
            boxes.boxes.clear();
            const int result = edit(task, -1, [&](DiaryEntryQt& editor) {
                const Ui_DiaryEntryQt& ui = editor.form();
                OVFormQt* form = c.onRepeatingTab ? ui.repeatingForm : ui.variableForm;
                QWidget* page = c.onRepeatingTab ? ui.repeatingTab : ui.detailsTab;
                QLineEdit* field = lineOf(form, c.tag);
                ASSERT_NE(field, nullptr);
                // Another field's change, which the refused Ok does not store either.
                typeKeys(editor, "Priority", "40");
                if (c.onRepeatingTab)
                    clickTab(editor, page);
                if (c.press == CtrlReturn) {
                    // Typed, and Ok pressed with the focus still in the field.
                    QTest::mouseClick(field, Qt::LeftButton);
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(field, QString::fromUtf8(c.refused));
                    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
                } else {
                    typeKeys(field, c.refused);
                    if (c.onRepeatingTab)
                        clickTab(editor, ui.detailsTab);
                    QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
                }
                stayed = editor.isVisible() && !editor.isClosing();
                ASSERT_TRUE(stayed) << "Ok closed the editor";
                EXPECT_EQ(ui.tabWidget->currentWidget(), page);
                EXPECT_EQ(QApplication::focusWidget(), field);
                EXPECT_EQ(field->text().toStdString(), c.refused);
                EXPECT_TRUE(ui.warningLabel->isVisible());
                EXPECT_NE(ui.warningLabel->text().toStdString().find(c.reason), std::string::npos)
                    << ui.warningLabel->text().toStdString();
                EXPECT_EQ(entry(task).getFieldText(c.tag, ""), fieldBefore);
                EXPECT_EQ(entry(task).getTime()->getOwnDue(), c.due)
                    << entry(task).getTime()->getOwnDue().format("%d %B %Y %H:%M");
                EXPECT_EQ(plan.getUndoText(), "Setup") << "nothing was committed";
                if (!mend) {
                    boxes.pressCaption = "Yes";
                    QTest::mouseClick(button(editor, "Cancel"), Qt::LeftButton);
                    return;
                }
                // The user mends the text in the field that Ok left the focus in.
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, QString::fromUtf8(c.mended));
                QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
                EXPECT_TRUE(editor.isClosing()) << ui.warningLabel->text().toStdString();
            });
            ASSERT_TRUE(stayed);
            if (!mend) {
                EXPECT_EQ(result, OVErrC_okCancel);
                EXPECT_EQ(entryText(task), before);
                EXPECT_EQ(plan.getUndoText(), "Setup");
                continue;
            }
            EXPECT_EQ(result, OVErrC_ok);
            EXPECT_EQ(plan.getUndoText(), "Edit Entry");
            EXPECT_EQ(entry(task).getPriority()->getOwnPriority(), 40.0);
            EXPECT_TRUE(c.holdsMended(entry(task))) << entry(task).getFieldText(c.tag, "");
        }
    }
}

// Under the system's day and month names, a Due typed as a letter or two is refused: Ok keeps the
// editor open with why, and the due stored stays, where "P" under Polish names was stored as the
// one month it begins.  A whole month name of the locale is read and stored.
TEST_F(EntryEditorOk, DueOfALetterOrTwoIsRefusedUnderTheSystemsNamesAndAWholeNameRead)
{
    const OVDate due = local(2027, 1, 5, 10);
    const OVDate refused = OVDate::nullDate();
    const struct
    {
        const char* locale;
        const char* text;
        OVDate stored; // null: refused, the due stays
    } cases[] = {
        { "pl_PL", "P", refused },
        { "pl_PL", "g", refused },
        { "pl_PL", "lu", refused },
        { "pl_PL", "15 października 2026 09:00", local(2026, 10, 15, 9) },
        { "fi_FI", "e", refused },
        { "fi_FI", "lo", refused },
        { "fi_FI", "15 lokakuuta 2026 09:00", local(2026, 10, 15, 9) },
        { "ja_JP", "d", refused },
        { "ja_JP", "ja", refused },
        { "ja_JP", "15 10月 2026 09:00", local(2026, 10, 15, 9) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        OvDateFormatTest::LocalNamesScope names(QLocale(QString::fromLatin1(c.locale)));
        const int task = add('T', "Due typed");
        entry(task).getTime()->setDue(due);
        settle();
        const std::string undoBefore = plan.getUndoText();
        edit(task, -1, [&](DiaryEntryQt& editor) {
            QLineEdit* field = lineOf(editor.form().variableForm, "Due_Date");
            ASSERT_NE(field, nullptr);
            // Typed over the field's text as one key's text, which may be no Latin letter.
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::sendKeyEvent(
                QTest::Click, field, Qt::Key_unknown, QString::fromUtf8(c.text), Qt::NoModifier);
            QTest::keyClick(field, Qt::Key_Tab);
            QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
            if (c.stored.isValid()) {
                EXPECT_TRUE(editor.isClosing()) << editor.form().warningLabel->text().toStdString();
                return;
            }
            ASSERT_FALSE(editor.isClosing()) << "Ok closed the editor";
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_TRUE(editor.form().warningLabel->isVisible());
            EXPECT_EQ(editor.form().warningLabel->text().toStdString(),
                std::string("Due Date: ") + c.text
                    + " is no date: write a day or month name whole or by its first three "
                      "letters");
            boxes.pressCaption = "Yes";
            QTest::mouseClick(button(editor, "Cancel"), Qt::LeftButton);
        });
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), c.stored.isValid() ? c.stored : due)
            << entry(task).getTime()->getOwnDue().format("%d %B %Y %H:%M");
        if (!c.stored.isValid()) {
            EXPECT_EQ(plan.getUndoText(), undoBefore) << "nothing was committed";
        }
    }
}

// A date field that the user clicks into and leaves with Tab writes nothing, whatever its text:
// under every Date Format, dates in 2040 (whose two-digit text would read back as 1940) stay in
// 2040 through Ok, on the details tab (Start After, Due Date) and the repeating tab (Begin and
// Finish Repeating).
TEST_F(EntryEditorOk, DateFieldsClickedIntoAndLeftKeepTheirDatesInEveryDateFormat)
{
    const OVDate startAfter = local(2040, 1, 2, 8);
    const OVDate due = local(2040, 1, 5, 10);
    const OVDate begin = local(2040, 1, 2, 9);
    const OVDate finish = local(2040, 12, 31, 17);
    OvDateFormatTest::forEachDateFormat([&] {
        const int task = add('T', "Due in 2040");
        entry(task).getTime()->setStartAfter(startAfter);
        entry(task).getTime()->setDue(due);
        const int weekly = add('T', "Weekly in 2040");
        EntryRepeat& repeat = *entry(weekly).getRepeat();
        repeat.setRepeating(true);
        repeat.setStartRepeat("+1 Week");
        repeat.setDueRepeat("+1 Week");
        repeat.setRepeatRange(OVDateSlot(begin, finish));
        settle();

        // Clicked into, then left with Tab, as a user passes over a field; then Ok.
        const auto passOver = [](QLineEdit* line) {
            ASSERT_NE(line, nullptr);
            QTest::mouseClick(line, Qt::LeftButton);
            ASSERT_TRUE(line->hasFocus());
            QTest::keyClick(line, Qt::Key_Tab);
            ASSERT_FALSE(line->hasFocus());
        };
        EXPECT_EQ(edit(task, -1,
                      [&](DiaryEntryQt& editor) {
                          passOver(lineOf(editor.form().variableForm, "Due_Date"));
                          passOver(lineOf(editor.form().variableForm, "Start_After"));
                          QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
                      }),
            OVErrC_ok);
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), due)
            << entry(task).getTime()->getOwnDue().format("%d %B %Y %H:%M");
        EXPECT_EQ(entry(task).getTime()->getOwnStartAfter(), startAfter)
            << entry(task).getTime()->getOwnStartAfter().format("%d %B %Y %H:%M");

        EXPECT_EQ(edit(weekly, -1,
                      [&](DiaryEntryQt& editor) {
                          clickTab(editor, editor.form().repeatingTab);
                          passOver(lineOf(editor.form().repeatingForm, "Begin_Repeating"));
                          passOver(lineOf(editor.form().repeatingForm, "Finish_Repeating"));
                          QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
                      }),
            OVErrC_ok);
        const OVDateSlot range = entry(weekly).getRepeat()->getRepeatRangePair().orig;
        EXPECT_EQ(range.getStart(), begin) << range.getStart().format("%d %B %Y %H:%M");
        EXPECT_EQ(range.getEnd(), finish) << range.getEnd().format("%d %B %Y %H:%M");
    });
}

// Under the system's day and month names, the due shown in the field reads back as its day: a user
// who changes only its hour (14:00 to 15:00 on 5 March 2040) stores the new hour on the same day,
// the Due Date picker opens on that day and, Ok'd, keeps it, and the day picked for Exclude Date is
// the day excluded.  In French with "mmm dd, yyyy", where "mars 05" was read as another month, in
// Spanish, whose "mar" is Tuesday and March, and in Japanese, whose Monday "月" lies inside every
// month's name.
TEST_F(EntryEditorOk, DueShownWithTheSystemsNamesKeepsItsDayThroughTheFieldAndThePicker)
{
    const OVDate due = local(2040, 3, 5, 14);
    const OVDate later = local(2040, 3, 5, 15);
    const struct
    {
        const char* locale;
        int dateFormat;
    } cases[] = { { "fr_FR", 6 }, { "es_ES", 6 }, { "es_ES", 3 }, { "ja_JP", 1 } };
    OvDateFormatTest::DateFormatScope formatScope;
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.locale) + " " + OvDateFormatTest::DateFormatScope::name(c.dateFormat));
        OvDateFormatTest::LocalNamesScope names(QLocale(QString::fromLatin1(c.locale)));
        OVLocale::instance().setDateFormat(c.dateFormat);
        const int task = add('T', "Due in March");
        entry(task).getTime()->setDue(due);
        settle();
        std::string shown;
        edit(task, -1, [&](DiaryEntryQt& editor) {
            QLineEdit* field = lineOf(editor.form().variableForm, "Due_Date");
            ASSERT_NE(field, nullptr);
            shown = field->text().toStdString();
            // The two digits of the hour selected and typed over, then Tab.
            const int at = field->text().indexOf(QString::fromStdString(due.format("%T")));
            ASSERT_GE(at, 0) << shown;
            QTest::mouseClick(field, Qt::LeftButton);
            field->setSelection(at, 2);
            QTest::keyClicks(field, QString::fromStdString(later.format("%T").substr(0, 2)));
            QTest::keyClick(field, Qt::Key_Tab);
            QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
            EXPECT_TRUE(editor.isClosing()) << editor.form().warningLabel->text().toStdString();
        });
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), later)
            << shown << " gave " << entry(task).getTime()->getOwnDue().format("%d %B %Y %H:%M");

        // The pickers of Due Date (opened on the due) and Exclude Date, Ok'd on 5 March.
        const auto pickFifthOfMarch = [](bool opensOnIt) {
            OvTest::answerModal([opensOnIt](QWidget* widget) {
                auto* picker = qobject_cast<OVDateTimeSelectQt*>(widget);
                ASSERT_NE(picker, nullptr) << widget->metaObject()->className();
                if (opensOnIt) {
                    EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2040, 3, 5));
                }
                picker->calendarWidget()->setSelectedDate(QDate(2040, 3, 5));
                picker->ok_pressed();
            });
        };
        edit(task, -1, [&](DiaryEntryQt& editor) {
            pickFifthOfMarch(true);
            editor.form().variableForm->findItem("Due_Date")->on_browse();
            pickFifthOfMarch(false);
            editor.on_excludeDateButton_pressed();
            QTest::mouseClick(button(editor, "Ok"), Qt::LeftButton);
            EXPECT_TRUE(editor.isClosing()) << editor.form().warningLabel->text().toStdString();
        });
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), later)
            << entry(task).getTime()->getOwnDue().format("%d %B %Y %H:%M");
        EXPECT_EQ(entry(task).getRepeat()->getExcludeRepeat(), "2040-03-05");
    }
}

} // namespace

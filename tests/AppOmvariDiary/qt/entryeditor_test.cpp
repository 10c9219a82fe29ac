// Tests of the entry editor: opening, tabs by type, one undo step on OK, nothing left on Cancel.
#include "tests/AppOmvariDiary/qt/entryeditorfixture.h"
#include "tests/AppOmvariDiary/slotmoves.h"
#include "tests/common/thoroughness.h"

#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/base/ovprompter.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibObject/object/ovidlist.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QWindow>

#include <random>

namespace {

using namespace Omvari;

TEST_F(EntryEditor, OpensTheWholeEditorOrOneSubRecordOrWarns)
{
    const int task = add('T', "Write report");
    const OVDateSlot sessions[] = { OVDateSlot(at(5, 9), at(5, 10)),
        OVDateSlot(at(5, 11), at(5, 12)), OVDateSlot(at(5, 14), at(5, 15)) };
    for (const OVDateSlot& slot : sessions)
        entry(task).getSpent()->editSession().addSlot(slot, anna);
    settle();

    // A plain id, and the sub-items that are not records of their own.
    for (const int itemId : { -1, 0, DiaryEntry::makeItemId(1, 'a'), DiaryEntry::makeItemId(1, 'n'),
             DiaryEntry::makeItemId(1, 'r') }) {
        SCOPED_TRACE(itemId);
        EXPECT_EQ(edit(task, itemId, [](DiaryEntryQt& editor) { editor.cancel_pressed(); }),
            OVErrC_okCancel);
        EXPECT_TRUE(shown);
        EXPECT_FALSE(entry(task).isLocked());
    }

    // Session 2 is edited in the session dialog alone and committed (an Ok with nothing
    // changed would record no step).
    OVDateSlot editedSlot;
    OvTest::answerModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<OVSlotEditQt*>(widget);
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        editedSlot = dialog->slot();
        QLineEdit* duration = dialog->durationField();
        duration->setFocus(Qt::TabFocusReason);
        duration->selectAll();
        QTest::keyClicks(duration, "3h");
        QTest::keyClick(duration, Qt::Key_Tab);
        dialog->ok_pressed();
    });
    EXPECT_EQ(DiaryEntryQt::editEntry(
                  &plan, &data, task, DiaryEntry::makeItemId(2, 's'), false, OVSlotQt(), nullptr),
        OVErrC_ok);
    EXPECT_TRUE(editedSlot == sessions[2]);
    EXPECT_EQ(plan.getUndoText(), "Edit Journal Entry");
    EXPECT_FALSE(entry(task).isLocked());

    // A deleted entry, and one that another edit holds, open nothing.
    const std::string before = entryText(task);
    int status = DiaryEntryQt::editEntry(&plan, &data, 9999, -1, false, OVSlotQt(), nullptr);
    EXPECT_EQ(severityOf(status), OVSeverityUser);
    ASSERT_EQ(entry(task).lock(77), OVErrC_ok);
    status = DiaryEntryQt::editEntry(&plan, &data, task, -1, false, OVSlotQt(), nullptr);
    EXPECT_EQ(severityOf(status), OVSeverityUser);
    EXPECT_EQ(entry(task).unlock(), OVErrC_ok);
    EXPECT_EQ(entryText(task), before);
}

TEST_F(EntryEditor, TaskPagesFollowTheEntryType)
{
    const int note = add('J', "Meeting notes");
    const std::vector<std::string> notePages = { "detailsTab", "scriptTab", "propertiesTab" };
    const std::vector<std::string> taskPages = { "detailsTab", "planTab", "spentTab", "dependTab",
        "repeatingTab", "scriptTab", "propertiesTab" };
    const auto pages = [](const QTabWidget* tabs) {
        std::vector<std::string> out;
        for (int i = 0; i < tabs->count(); ++i)
            out.push_back(tabs->widget(i)->objectName().toStdString());
        return out;
    };
    edit(note, -1, [&](DiaryEntryQt& editor) {
        QTabWidget* tabs = editor.form().tabWidget;
        EXPECT_EQ(pages(tabs), notePages);
        editor.form().typeCombo->setCurrentIndex(4);
        EXPECT_EQ(pages(tabs), taskPages);
        const char* labels[] = { "&Plan", "&Spent", "&Depend", "&Repeating" };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tabs->tabText(i + 1).toStdString(), labels[i]);
            EXPECT_TRUE(tabs->tabIcon(i + 1).isNull());
        }
        EXPECT_TRUE(editor.isModified());
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(note).getEntryType(), 'T');

    // A type the entry's spec derives cannot be chosen.
    auto* fixed = new OVObjectSpec("FixedTask");
    fixed->setText("$<EntryType> = eval(\"Task\");\n");
    ASSERT_EQ(plan.addObjectSpec(fixed), OVErrC_ok);
    ASSERT_EQ(plan.resolveSpecInheritance(fixed, nullptr), OVErrC_ok);
    const int task = add('T', "Fixed", -1, fixed->getId());
    ASSERT_TRUE(entry(task).isVariableDerived("EntryType"));
    edit(task, -1, [](DiaryEntryQt& editor) {
        EXPECT_FALSE(editor.form().typeCombo->isEnabled());
        EXPECT_EQ(editor.form().typeCombo->currentIndex(), 4);
        EXPECT_EQ(editor.windowTitle().toStdString().rfind("Task: Fixed - FixedTask, ID ", 0), 0u);
    });
}

TEST_F(EntryEditor, OkIsOneUndoStepAndCancelOrCloseLeaveNothing)
{
    const int task = add('T', "Write report");
    settle();
    const std::string before = entryText(task);
    const auto change = [this](DiaryEntryQt& editor) {
        type(editor, "Title", "Überprüfung");
        editor.form().entryDetails->setPlainText(QString::fromUtf8("Notes for Müller"));
        QComboBox* resources = editor.form().resourceCombo;
        resources->setCurrentIndex(resources->findData(anna, 256));
        editor.form().bookmarkCheckBox->setChecked(true);
        editor.form().reportCheckBox->setChecked(true);
    };

    // Cancel asks first; No keeps the editor and every change.
    edit(task, -1, [&](DiaryEntryQt& editor) {
        change(editor);
        EXPECT_EQ(editor.windowTitle().toStdString().rfind("Task: Überprüfung", 0), 0u);
        boxes.pressCaption = "No";
        editor.cancel_pressed();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(entry(task).getProps()->getTitle(), "Überprüfung");
        boxes.pressCaption = "Yes";
        editor.cancel_pressed();
    });
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, "Discard Changes");
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to discard your changes?");
    EXPECT_EQ(entryText(task), before);
    EXPECT_FALSE(entry(task).isLocked());

    // The window frame's close is the same Cancel, and tells the caller so.
    boxes.boxes.clear();
    std::vector<int> results;
    const int closed = edit(task, -1, [&](DiaryEntryQt& editor) {
        QObject::connect(&editor, &OVDialogQt::finished_closing,
            [&results](int result) { results.push_back(result); });
        change(editor);
        editor.close();
    });
    EXPECT_EQ(closed, OVErrC_okCancel);
    EXPECT_EQ(results, (std::vector<int> { OVErrC_okCancel }));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(entryText(task), before);
    EXPECT_FALSE(entry(task).isLocked());

    // OK: one step, which undo takes back byte for byte.
    EXPECT_EQ(edit(task, -1,
                  [&](DiaryEntryQt& editor) {
                      change(editor);
                      editor.ok_pressed();
                  }),
        OVErrC_ok);
    const EntryProperties& props = *entry(task).getProps();
    EXPECT_EQ(props.getTitle(), "Überprüfung");
    EXPECT_EQ(props.getDetails(), "Notes for Müller");
    EXPECT_EQ(props.getOwnResource(), anna);
    EXPECT_TRUE(props.isBookmark());
    EXPECT_FALSE(entry(task).isLocked());
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(entryText(task), before);
    EXPECT_EQ(plan.getUndoText(), "Setup");
}

// Opening the editor changes nothing by itself, nor does a field that
// reports its unchanged text: Cancel without a change closes at once, the
// frame's close is that Cancel, and an OK that Undo takes back leaves the
// entry as stored before, byte for byte, for every kind.
TEST_F(EntryEditor, AnEditThatIsTakenBackLeavesTheStoredEntryAsItWas)
{
    for (const char kind : { 'T', 'A', 'J', 'P' }) {
        SCOPED_TRACE(std::string(1, kind));
        const int id = add(kind, "Entry");
        settle();
        const std::string before = entryText(id);
        boxes.boxes.clear();

        edit(id, -1, [](DiaryEntryQt& editor) {
            EXPECT_FALSE(editor.isModified());
            // The title field reports its text again as the click on Cancel
            // takes the focus from it.
            type(editor, "Title", "Entry");
            EXPECT_FALSE(editor.isModified());
            editor.cancel_pressed();
            EXPECT_FALSE(editor.isVisible()) << "closed without a question";
        });
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(entryText(id), before) << "after Cancel";

        edit(id, -1, [](DiaryEntryQt& editor) { editor.close(); });
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(entryText(id), before) << "after the frame's close";

        EXPECT_EQ(edit(id, -1,
                      [](DiaryEntryQt& editor) {
                          type(editor, "Title", "Changed");
                          editor.ok_pressed();
                      }),
            OVErrC_ok);
        EXPECT_EQ(entry(id).getProps()->getTitle(), "Changed");
        ASSERT_EQ(plan.getUndoText(), "Edit Entry");
        ASSERT_EQ(plan.undo(), OVErrC_ok);
        EXPECT_EQ(entryText(id), before) << "after OK and Undo";
    }
}

// The user's own ways of leaving an entry unchanged, with real keys and clicks: Cancel closes
// without a question.  Esc in an open drop-down list closes the list and nothing else; a change
// that was taken back, or a repeat dialog that was cancelled, leaves nothing to discard.  The
// clock moves while the editor is open, as it does for the user: the field that loses the focus
// writes its text back a minute after the editor opened, and no stamp may count as a change or
// stay behind.
TEST_F(EntryEditor, CancelAsksOnlyWhenTheStoredEntryWouldChange)
{
    const int task = add('T', "Write report");
    settle();
    const std::string before = entryText(task);
    const auto aMinuteLater
        = []() { OVClock::setFixed(OVClock::nowMicroseconds() + 61 * 1000000LL); };
    // A key to the widget with the focus, as the keyboard sends it.
    const auto press = [](Qt::Key key) {
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClick(focused, key);
    };
    const auto cancelButton = [](DiaryEntryQt& editor) {
        for (QPushButton* button : editor.findChildren<QPushButton*>()) {
            if (button->text() == "Cancel" && button->isVisible())
                return button;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    struct Case
    {
        const char* name;
        std::function<void(DiaryEntryQt&)> act;
    };
    const Case cases[] = {
        { "a click on Cancel",
            [&](DiaryEntryQt& editor) {
                QTest::mouseClick(cancelButton(editor), Qt::LeftButton);
            } },
        { "Tab, then Esc",
            [&](DiaryEntryQt&) {
                press(Qt::Key_Tab);
                press(Qt::Key_Escape);
            } },
        { "a click on another tab, then Esc",
            [&](DiaryEntryQt& editor) {
                QTabBar* tabs = editor.form().tabWidget->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                    tabs->tabRect(tabs->count() - 1).center());
                EXPECT_EQ(editor.form().tabWidget->currentWidget(), editor.form().propertiesTab);
                press(Qt::Key_Escape);
            } },
        { "Esc in an open list, then Esc",
            [&](DiaryEntryQt& editor) {
                QComboBox* people = editor.form().resourceCombo;
                people->setFocus();
                people->showPopup();
                ASSERT_NE(QApplication::activePopupWidget(), nullptr);
                QWidget* list = QApplication::activePopupWidget();
                QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                EXPECT_FALSE(editor.isClosing()) << "only the list closed";
                press(Qt::Key_Escape);
            } },
        { "a title typed and typed back",
            [&](DiaryEntryQt& editor) {
                type(editor, "Title", "Write the report");
                aMinuteLater();
                type(editor, "Title", "Write report");
                EXPECT_TRUE(editor.isModified());
                editor.cancel_pressed();
            } },
        { "a cancelled repeat dialog",
            [&](DiaryEntryQt& editor) {
                OvTest::answerModal(
                    [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
                QTest::mouseClick(editor.form().makeRepeatButton, Qt::LeftButton);
                EXPECT_TRUE(editor.isModified());
                editor.cancel_pressed();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        aMinuteLater();
        const int result = edit(task, -1, [&](DiaryEntryQt& editor) {
            aMinuteLater();
            c.act(editor);
        });
        EXPECT_EQ(result, OVErrC_okCancel);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
        EXPECT_EQ(entryText(task), before);
    }

    // A change that stays is still asked about.
    edit(task, -1, [](DiaryEntryQt& editor) {
        type(editor, "Title", "Write the report");
        editor.cancel_pressed();
    });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Discard Changes");
}

// One press of Cancel or Esc closes the editor after a title typed and typed back: the text typed
// back is an entry's title, and the completion list that offered it alone would have taken the
// press for itself.
TEST_F(EntryEditor, OnePressOfCancelOrEscClosesAfterATitleTypedBack)
{
    const int task = add('T', "Write report");
    settle();
    const std::string before = entryText(task);
    struct Case
    {
        const char* name;
        std::function<void(DiaryEntryQt&, QWidget*)> press;
    };
    // As the window system delivers them: an open pop-up takes the keys and the clicks first.
    const Case cases[] = {
        { "a click on Cancel",
            [](DiaryEntryQt& editor, QWidget*) {
                QPushButton* cancel = nullptr;
                for (QPushButton* button : editor.findChildren<QPushButton*>()) {
                    if (button->text() == "Cancel" && button->isVisible())
                        cancel = button;
                }
                ASSERT_NE(cancel, nullptr);
                const QPoint at = cancel->mapToGlobal(cancel->rect().center());
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::mouseClick(
                        popup, Qt::LeftButton, Qt::NoModifier, popup->mapFromGlobal(at));
                else
                    QTest::mouseClick(cancel, Qt::LeftButton);
            } },
        { "Esc",
            [](DiaryEntryQt&, QWidget* title) {
                QWidget* popup = QApplication::activePopupWidget();
                QTest::keyClick(popup ? popup : title, Qt::Key_Escape);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        const int result = edit(task, -1, [&](DiaryEntryQt& editor) {
            QWidget* title = editor.form().variableForm->findItem("Title")->fieldWidget();
            ASSERT_TRUE(title->hasFocus());
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClick(title, Qt::Key_A);
            QTest::keyClick(title, Qt::Key_Backspace);
            c.press(editor, title);
            EXPECT_FALSE(editor.isVisible()) << "closed by the first press";
        });
        EXPECT_EQ(result, OVErrC_okCancel);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(entryText(task), before);
    }
}

// A text typed key by key is stored only when its field takes it as a whole.  A text that is no
// value of its field's kind (a duration, a date, a number, a percentage) leaves the value from
// before the typing (also when a prefix typed on the way, such as "n" for November, was a value
// and was stored for a moment); the field keeps the text and the warning line says why until the
// text is valid, whatever other fields are written.
TEST_F(EntryEditor, ARefusedTextKeepsTheValueFromBeforeTheTypingAndSaysWhy)
{
    const int task = add('T', "Write report");
    entry(task).getTime()->setDuration(OVDuration(8 * 3600));
    entry(task).getTime()->setStartAfter(OVDate(2026, 10, 13, 12, 0, 0, 0, 0));
    settle();
    const OVDate validStart(2026, 11, 0, 9, 30, 0, 0, 0);
    struct Case
    {
        const char* field;
        std::string refused;
        std::string valid;
        std::string stored; // the field as stored before the edit
        std::string reason;
    };
    std::vector<Case> cases = {
        { "Duration", "abc", "10:00", "", "Duration: Invalid duration value: abc" },
        { "Start_After", "notadate", validStart.format(""), "",
            "Start After: Invalid date value: notadate" },
        { "Priority", "1e999999", "40", "", "Priority: Invalid number value: 1e999999" },
        { "Complete", "7abc", "30", "", "Complete: Invalid percentage value: 7abc" },
        // A date that does not exist is not carried into the next month; a year-first one is
        // read as year, month, day.
        { "Due_Date", "31/04/27", "2026-12-20 09:30", "", "Due Date: 31/04/27 is no date: " },
    };
    for (Case& c : cases)
        c.stored = entry(task).getFieldText(c.field, "");
    ASSERT_EQ(cases[0].stored, "08:00:00");

    const auto shownText = [](DiaryEntryQt& editor, const char* field) {
        const auto* line
            = qobject_cast<QLineEdit*>(editor.form().variableForm->findItem(field)->fieldWidget());
        return line ? line->text().toStdString() : std::string();
    };
    edit(task, -1, [&](DiaryEntryQt& editor) {
        const QLabel* warning = editor.form().warningLabel;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            typeKeys(editor, c.field, c.refused);
            EXPECT_EQ(entry(task).getFieldText(c.field, ""), c.stored);
            EXPECT_EQ(shownText(editor, c.field), c.refused);
            EXPECT_TRUE(warning->isVisible());
            EXPECT_NE(warning->text().toStdString().find(c.reason), std::string::npos)
                << warning->text().toStdString();
        }
        // Another field's write leaves both reasons shown.
        typeKeys(editor, "Title", "Write the report");
        EXPECT_EQ(entry(task).getProps()->getTitle(), "Write the report");
        for (const Case& c : cases) {
            EXPECT_EQ(shownText(editor, c.field), c.refused);
            EXPECT_NE(warning->text().toStdString().find(c.reason), std::string::npos)
                << warning->text().toStdString();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            typeKeys(editor, c.field, c.valid);
            EXPECT_EQ(warning->text().toStdString().find(c.reason), std::string::npos);
        }
        EXPECT_FALSE(warning->isVisible()) << warning->text().toStdString();
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(task).getTime()->getDuration(), OVDuration(10 * 3600));
    EXPECT_TRUE(entry(task).getTime()->getStartAfter() == validStart);
    EXPECT_EQ(entry(task).getFieldText("Priority", ""), "40");
    EXPECT_EQ(entry(task).getFieldText("Complete", ""), "30%");
    EXPECT_TRUE(entry(task).getTime()->getOwnDue() == OVDate::readTyped("20/12/2026 09:30"));
}

// What a user pastes goes into a field whole: a long title is stored as pasted, and a long text
// a field refuses stays in the field while the warning line names the field by its label and
// quotes only the head of the text, with how much more there is.
TEST_F(EntryEditor, ALongPasteIsTakenWholeAndARefusedOneIsQuotedByItsHead)
{
    const int task = add('T', "Write report");
    settle();
    const auto paste = [](DiaryEntryQt& editor, const char* field, const QString& text) {
        auto* line
            = qobject_cast<QLineEdit*>(editor.form().variableForm->findItem(field)->fieldWidget());
        EXPECT_NE(line, nullptr) << field;
        if (!line)
            return std::string();
        QApplication::clipboard()->setText(text);
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Tab);
        return line->text().toStdString();
    };
    // Words, so that a reason quoting all of it would wrap over the whole editor.
    const std::string notADate = QString("not a date ").repeated(500).toStdString();
    const std::string title = QString("Write the report ").repeated(2500).toStdString();
    ASSERT_GT(title.size(), 32767u); // a line edit's own limit
    edit(task, -1, [&](DiaryEntryQt& editor) {
        EXPECT_EQ(
            paste(editor, "Due_Date", QString::fromStdString(notADate)).size(), notADate.size());
        const QLabel* warning = editor.form().warningLabel;
        EXPECT_TRUE(warning->isVisible());
        EXPECT_EQ(warning->text().toStdString(),
            "Due Date: Invalid date value: " + notADate.substr(0, 60)
                + "... (and 5440 more characters)");

        EXPECT_EQ(paste(editor, "Title", QString::fromStdString(title)).size(), title.size());
        // Ok stays on the refused date until it is mended: here taken out.
        editor.ok_pressed();
        ASSERT_FALSE(editor.isClosing());
        QWidget* due = editor.form().variableForm->findItem("Due_Date")->fieldWidget();
        ASSERT_TRUE(due->hasFocus());
        QTest::keyClick(due, Qt::Key_Delete);
        editor.ok_pressed();
        EXPECT_TRUE(editor.isClosing());
    });
    // Compared by length first: a cut title is too long to read in a failure.
    EXPECT_EQ(entry(task).getProps()->getTitle().size(), title.size());
    EXPECT_TRUE(entry(task).getProps()->getTitle() == title);
    EXPECT_FALSE(entry(task).getTime()->getOwnDue().isValid());

    // Tabbing through the long title writes back what the field shows: all of it.
    edit(task, -1, [&](DiaryEntryQt& editor) {
        QWidget* line = editor.form().variableForm->findItem("Title")->fieldWidget();
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_Tab);
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(task).getProps()->getTitle().size(), title.size());
}

// Priority and Complete show the stored value as people read it, and writing back what they
// show (the user typing it again and tabbing on) keeps the value held, to the last digit.
TEST_F(EntryEditor, NumberFieldsShowTheStoredValueAndWritingItBackKeepsIt)
{
    const struct
    {
        const char* field;
        double value;
        const char* shown;
    } cases[] = {
        { "Priority", 1000, "1,000.0" },
        { "Priority", 2.25, "2.25" },
        { "Complete", 100.0 / 3, "33.3333%" },
        { "Complete", 7.211538461538463, "7.21154%" },
    };
    const int task = add('T', "Write report");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.shown);
        const bool priority = std::string(c.field) == "Priority";
        const auto held = [&] {
            return priority ? entry(task).getPriority()->getOwnPriority()
                            : entry(task).getTime()->getCompletion();
        };
        if (priority)
            entry(task).getPriority()->setPriority(c.value);
        else
            entry(task).getTime()->setCompletion(c.value);
        settle();
        edit(task, -1, [&](DiaryEntryQt& editor) {
            auto* line = qobject_cast<QLineEdit*>(
                editor.form().variableForm->findItem(c.field)->fieldWidget());
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text().toStdString(), c.shown);
            line->setFocus(Qt::TabFocusReason);
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, c.shown);
            QTest::keyClick(line, Qt::Key_Tab);
            editor.ok_pressed();
        });
        EXPECT_EQ(held(), c.value);
    }
}

// A click on Priority while the completion list under Complete is open lands on Priority: the
// list closes, the next key goes to Priority, and OK stores both fields as they show.  The click
// goes to the window as the window system sends it, where the open list takes it first.
TEST_F(EntryEditor, AClickOnAnotherFieldWhileTheCompletionListIsOpenLandsThere)
{
    const int task = add('T', "Write report");
    // Values of the plan that the list offers for what is typed into Complete.
    for (const double percent : { 10.0, 100.0 }) {
        const int other = add('T', "Other");
        entry(other).getTime()->setCompletion(percent);
        ASSERT_EQ(entry(other).updateVariables(), OVErrC_ok);
    }
    entry(task).getPriority()->setPriority(40);
    settle();
    const struct
    {
        const char* typed;
        const char* stored;
    } cases[] = { { "0", "0%" }, { "0%", "0%" }, { "10", "10%" }, { "100", "100%" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit(task, -1, [&](DiaryEntryQt& editor) {
            OVFormQt& form = *editor.form().variableForm;
            auto* complete = qobject_cast<QLineEdit*>(form.findItem("Complete")->fieldWidget());
            auto* priority = qobject_cast<QLineEdit*>(form.findItem("Priority")->fieldWidget());
            ASSERT_TRUE(complete && priority);
            complete->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(complete, c.typed);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no completion list shown";
            QWindow* window = editor.windowHandle();
            const QPoint at = priority->mapTo(&editor, priority->rect().center());
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::sendPostedEvents();
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(priority->hasFocus());
            // The keys a user types to replace what the clicked field holds.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
            EXPECT_EQ(complete->text().toStdString(), c.stored);
            EXPECT_EQ(priority->text().toStdString(), "5");
            editor.ok_pressed();
        });
        EXPECT_EQ(entry(task).getFieldText("Complete", ""), c.stored);
        EXPECT_EQ(entry(task).getPriority()->getOwnPriority(), 5.0);
        entry(task).getPriority()->setPriority(40);
        settle();
    }
}

// The commands are stored as lines parted by ";": a line typed with one in it would come back as
// two commands.  The editor says why while the line holds it, keeps the commands from before the
// typing, and OK stays open until the line is mended; nothing is ever split.
TEST_F(EntryEditor, ACommandLineHoldingASemicolonIsRefusedWithItsReason)
{
    const int task = add('T', "Write report");
    ASSERT_EQ(entry(task).getCommand()->setCommandsText("echo start"), OVErrC_ok);
    settle();
    const QString typed = QString::fromUtf8("sh -c \"echo one > a; echo two > b\"");
    edit(task, -1, [&](DiaryEntryQt& editor) {
        OVTextEditQt* field = editor.form().urlField;
        editor.form().tabWidget->setCurrentWidget(editor.form().scriptTab);
        // The reason and its box name the field as its label on screen does.
        ASSERT_TRUE(editor.form().urlLabel->isVisible());
        const std::string label = editor.form().urlLabel->text().toStdString();
        const std::string reason = label + ": Line 2 holds a \";\"";
        field->setFocus(Qt::TabFocusReason);
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, typed);
        const QLabel* warning = editor.form().warningLabel;
        EXPECT_NE(warning->text().toStdString().find(reason), std::string::npos)
            << warning->text().toStdString();
        EXPECT_EQ(field->toPlainText(), QStringLiteral("echo start\n") + typed);
        EXPECT_EQ(entry(task).getCommand()->getCommandsSource(), "echo start");

        editor.ok_pressed();
        EXPECT_TRUE(editor.isVisible());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, label);
        EXPECT_NE(boxes.boxes[0].text.find(reason), std::string::npos) << boxes.boxes[0].text;
        EXPECT_EQ(field->toPlainText(), QStringLiteral("echo start\n") + typed);

        // Each part on a line of its own is taken as typed.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("echo one > a"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QStringLiteral("echo two > b"));
        EXPECT_EQ(warning->text().toStdString().find(reason), std::string::npos);
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(task).getCommand()->getCommandsSource(), "echo one > a;echo two > b");
    ASSERT_EQ(boxes.boxes.size(), 1u);
}

// The commands of a task run as the window's Complete runs them, or by
// hand: the programs recorded, the commands question recorded and answered No.
struct CompletionRun : public DiaryActionMgr, public OVPrompter
{
    CompletionRun(Diary& plan, int id, bool completing)
        : DiaryActionMgr(&plan)
    {
        OVIdList selected;
        selected.add(id, -1);
        DiaryActionParam param(selected, OVIdList(), -1, OVDateSlot(), new Borrowed(*this));
        param.setCompleting(completing);
        EXPECT_EQ(doAction("CommandRunAll", &param, ""), OVErrC_ok);
    }
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        runs.push_back(program + (arguments.empty() ? "" : " " + arguments.front()));
        return OVErrC_ok;
    }
    int promptList(const std::string&, const OVQuestionText& text, int, int, int) override
    {
        asked.push_back(text.commandsText());
        return No;
    }
    // Hands the questions to the run, as the record deletes its prompter.
    struct Borrowed : public OVPrompter
    {
        explicit Borrowed(OVPrompter& to)
            : m_to(to)
        {
        }
        int promptList(const std::string& title, const OVQuestionText& text, int first, int second,
            int third) override
        {
            return m_to.promptList(title, text, first, second, third);
        }
        OVPrompter& m_to;
    };

    std::vector<std::string> runs; // program and first argument
    std::vector<std::string> asked; // the commands of each question
};

// A command line typed in the editor runs on Complete without the question
// once OK took it; the line that stood there before, which the user did not
// write here, still asks, and so does a line typed and then cancelled that
// the plan holds later (asked by hand, after the No).
TEST_F(EntryEditor, ACommandTypedHereRunsWithoutTheQuestionOnceOkTookIt)
{
    const int task = add('T', "Write report");
    ASSERT_EQ(entry(task).getCommand()->setCommandsText("echo received"), OVErrC_ok);
    settle();
    const auto typeLine = [](DiaryEntryQt& editor, const char* line) {
        OVTextEditQt* field = editor.form().urlField;
        editor.form().tabWidget->setCurrentWidget(editor.form().scriptTab);
        field->setFocus(Qt::TabFocusReason);
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QString::fromUtf8(line));
    };
    edit(task, -1, [&](DiaryEntryQt& editor) {
        typeLine(editor, "touch typed-here");
        editor.ok_pressed();
    });
    edit(task, -1, [&](DiaryEntryQt& editor) {
        typeLine(editor, "touch cancelled");
        boxes.pressCaption = "Yes";
        editor.cancel_pressed();
    });
    ASSERT_EQ(entry(task).getCommand()->getCommandsSource(), "echo received;touch typed-here");
    const std::string ofTask = "\"Write report\" #" + std::to_string(task) + ": ";
    {
        const CompletionRun completed(plan, task, true);
        EXPECT_EQ(completed.asked, (std::vector<std::string> { "1. " + ofTask + "echo received" }));
        EXPECT_EQ(completed.runs, (std::vector<std::string> { "touch typed-here" }));
    }
    ASSERT_EQ(entry(task).getCommand()->setCommandsText(
                  "echo received\ntouch typed-here\ntouch cancelled"),
        OVErrC_ok);
    const CompletionRun byHand(plan, task, false);
    ASSERT_EQ(byHand.asked.size(), 1u);
    EXPECT_EQ(byHand.asked[0], "1. " + ofTask + "echo received\n2. " + ofTask + "touch cancelled");
    EXPECT_TRUE(byHand.runs.empty());
}

// A received line holding characters that a text document changes (U+00A0 reads back as a
// space, U+2028, U+2029, U+FDD0 and U+FDD1 as line breaks, a carriage return parts a line, a
// byte that is no UTF-8 becomes U+FFFD) stays byte for byte through the real editor, untouched
// and beside a line the user types, in the commands and in the details: it still asks on
// Complete, and only the typed line runs unasked.  Seeded random lines of those classes go
// through the same round trip.
TEST_F(EntryEditor, ReceivedLinesKeepEveryByteThroughTheEditorAndStillAsk)
{
    std::vector<std::string> received = { "echo hello", "touch\u00a0marks/nbsp",
        "echo step\u2029touch marks/ps", "echo a\u2028touch marks/ls",
        "echo \xef\xb7\x90 b\xef\xb7\x91", "echo cr\rtouch marks/cr", "echo \xff\xfe" };
    std::mt19937 random(1191);
    const char32_t pool[] = { 0xa0, 0x2028, 0x2029, 0xfdd0, 0xfdd1, 0x200e, 0x202e, 0xe000, 0x301,
        0x5d0, 0x4e95, 0x1f600, 0x7, '\r', 0xfffe, ' ', 'x', '/' };
    for (int i = 0; i < 4; ++i) {
        std::string line = "echo r";
        for (int k = 0; k < 10; ++k) {
            const char32_t c = pool[random() % (sizeof pool / sizeof pool[0])];
            line += QString::fromUcs4(&c, 1).toStdString();
        }
        received.push_back(line);
    }
    std::string commands;
    for (const std::string& line : received)
        commands += (commands.empty() ? "" : "\n") + line;
    const std::string details = "Notes\u00a0kept\u2029not a paragraph\nx\xef\xb7\x90\u2028y\r\n";

    const auto typeLine = [](OVTextEditQt* field, const char* line) {
        field->setFocus(Qt::TabFocusReason);
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QString::fromUtf8(line));
    };
    for (const bool typing : { false, true }) {
        SCOPED_TRACE(typing ? "a line typed" : "untouched");
        const int task = add('T', "Received");
        ASSERT_EQ(entry(task).getCommand()->setCommandsText(commands), OVErrC_ok);
        entry(task).getProps()->setDetails(details);
        settle();
        const std::string before = entryText(task);
        edit(task, -1, [&](DiaryEntryQt& editor) {
            editor.form().tabWidget->setCurrentWidget(editor.form().scriptTab);
            // Each stored line shows as one line of the field.
            EXPECT_EQ(editor.form().urlField->document()->blockCount(),
                static_cast<int>(received.size()));
            if (typing) {
                typeLine(editor.form().urlField, "touch typed-here");
                editor.form().tabWidget->setCurrentWidget(editor.form().detailsTab);
                typeLine(editor.form().entryDetails, "typed note");
            }
            editor.ok_pressed();
        });
        const std::string written = typing ? "\ntouch typed-here" : "";
        EXPECT_EQ(entry(task).getCommand()->getCommandsText(), commands + written);
        EXPECT_EQ(entry(task).getProps()->getDetails(), details + (typing ? "\ntyped note" : ""));
        if (!typing) {
            EXPECT_EQ(entryText(task), before) << "an untouched editor wrote";
        }

        // Complete asks; after its No the plan's commands wait, and running them by hand asks.
        const CompletionRun completed(plan, task, !typing);
        ASSERT_EQ(completed.asked.size(), 1u);
        // Every received line of this task asks, and none besides.
        const std::string& asked = completed.asked[0];
        const std::string ofTask = "\"Received\" #" + std::to_string(task) + ": ";
        std::size_t rows = 0;
        for (std::size_t at = asked.find(ofTask); at != std::string::npos;
             at = asked.find(ofTask, at + 1))
            ++rows;
        EXPECT_EQ(rows, received.size()) << asked;
        EXPECT_EQ(asked.find("typed-here"), std::string::npos) << asked;
        EXPECT_EQ(completed.runs,
            typing ? std::vector<std::string> { "touch typed-here" } : std::vector<std::string> {});
    }
}

// A key typed in the notes costs what it changes: the notes are read whole when the user leaves
// them (or at OK or Cancel), never at a key, and are stored then; typing beside a character shown
// by its code keeps its bytes.  Cancel while the cursor is still in the notes asks, and Undo of
// the OK takes the whole typing back.
TEST_F(EntryEditor, TypedNotesAreReadWholeOnlyWhenTheUserLeavesThem)
{
    std::string rest;
    for (int i = 0; i < 2000; ++i)
        rest += "\nnote " + std::to_string(i);
    const std::string notes = "head\u2029kept" + rest;
    const std::string typed = "headed\u2029kept" + rest;
    const int task = add('T', "Long notes");
    entry(task).getProps()->setDetails(notes);
    settle();
    const std::string before = entryText(task);
    const auto typeAfterHead = [&](DiaryEntryQt& editor) {
        OVTextEditQt* field = editor.form().entryDetails;
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        field->moveCursor(QTextCursor::Start);
        field->moveCursor(QTextCursor::EndOfWord);
        const long long read = fieldTextLinesRead();
        QTest::keyClicks(field, QStringLiteral("ed"));
        EXPECT_EQ(fieldTextLinesRead(), read) << "a key read the notes";
        EXPECT_EQ(entry(task).getProps()->getDetails(), notes) << "a key stored the notes";
        EXPECT_TRUE(editor.isModified());
    };

    for (const char* answer : { "No", "Yes" }) {
        boxes.boxes.clear();
        boxes.pressCaption = answer;
        edit(task, -1, [&](DiaryEntryQt& editor) {
            typeAfterHead(editor);
            editor.cancel_pressed();
            ASSERT_EQ(boxes.boxes.size(), 1u) << "Cancel did not ask";
            EXPECT_EQ(boxes.boxes[0].title, "Discard Changes");
            if (std::string(answer) == "No") {
                EXPECT_EQ(entry(task).getProps()->getDetails(), typed);
            }
        });
        EXPECT_EQ(entryText(task), before);
    }

    edit(task, -1, [&](DiaryEntryQt& editor) {
        typeAfterHead(editor);
        const long long read = fieldTextLinesRead();
        QTest::keyClick(editor.form().entryDetails, Qt::Key_Tab);
        EXPECT_FALSE(editor.form().entryDetails->hasFocus());
        // Read to be stored, and compared as the tabs are filled again.
        EXPECT_GE(fieldTextLinesRead() - read, 2001);
        EXPECT_LE(fieldTextLinesRead() - read, 2 * 2001 + 100)
            << "leaving read the notes more than to store them";
        EXPECT_EQ(entry(task).getProps()->getDetails(), typed);
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(task).getProps()->getDetails(), typed);
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(entryText(task), before);
}

// A line copied whole brings its line break: pasted into any one-line field, whatever its kind,
// the field shows and stores what typing the line gives (Complete took "50%\n" for no
// percentage, a text field kept it as a second line).
TEST_F(EntryEditor, APastedTrailingLineBreakIsDroppedInEveryOneLineField)
{
    const int task = add('T', "Write report");
    settle();
    const struct
    {
        const char* field;
        const char* line;
    } cases[] = {
        { "Title", "Pasted title" },
        { "Priority", "7" },
        { "Duration", "2:30" },
        { "Complete", "50%" },
        { "Due_Date", "17/12/26" },
    };
    const auto fieldOf = [](DiaryEntryQt& editor, const char* tag) {
        return qobject_cast<QLineEdit*>(editor.form().variableForm->findItem(tag)->fieldWidget());
    };
    for (const auto& c : cases) {
        std::string typed;
        edit(task, -1, [&](DiaryEntryQt& editor) {
            QLineEdit* field = fieldOf(editor, c.field);
            ASSERT_NE(field, nullptr) << c.field;
            typeKeys(field, c.line);
            editor.ok_pressed();
        });
        typed = entry(task).getFieldText(c.field, "");
        for (const char* lineBreak : { "\n", "\r\n" }) {
            SCOPED_TRACE(std::string(c.field) + (lineBreak[0] == '\n' ? " LF" : " CRLF"));
            QApplication::clipboard()->setText(QString::fromUtf8(c.line) + lineBreak);
            edit(task, -1, [&](DiaryEntryQt& editor) {
                QLineEdit* field = fieldOf(editor, c.field);
                field->setFocus(Qt::TabFocusReason);
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                EXPECT_EQ(field->text().toStdString(), c.line);
                QTest::keyClick(field, Qt::Key_Tab);
                EXPECT_TRUE(editor.form().warningLabel->text().isEmpty())
                    << editor.form().warningLabel->text().toStdString();
                editor.ok_pressed();
            });
            EXPECT_EQ(entry(task).getFieldText(c.field, ""), typed);
        }
    }
}

TEST_F(EntryEditor, CancelOfANewEntryDeletesIt)
{
    const int task = add('T', "Just created");
    settle();
    edit(
        task, -1, [](DiaryEntryQt& editor) { editor.cancel_pressed(); }, true);
    // Gone for every reader; its tombstone stays for undo.
    EXPECT_EQ(plan.getEntry(task), nullptr);
    ASSERT_NE(plan.getObject(task), nullptr);
    EXPECT_EQ(plan.getObject(task)->getState(), 'D');
    EXPECT_EQ(plan.getUndoText(), "Cancel object creation");

    // A list may still show it: opening it again is the user's warning.
    const int status = DiaryEntryQt::editEntry(&plan, &data, task, -1, false, OVSlotQt(), nullptr);
    EXPECT_EQ(severityOf(status), OVSeverityUser);
}

TEST_F(EntryEditor, TheWindowsCycleWaitsWhileTheEditorIsOpen)
{
    const int task = add('T', "Write report");
    settle();
    OVDBManagerQt window(&plan);
    const std::function<void(DiaryEntryQt&)> closes[] = {
        [](DiaryEntryQt& editor) { editor.ok_pressed(); },
        [](DiaryEntryQt& editor) { editor.cancel_pressed(); },
        [](DiaryEntryQt& editor) { editor.close(); },
    };
    for (const auto& close : closes) {
        bool pausedWhileOpen = false;
        edit(task, -1, [&](DiaryEntryQt& editor) {
            pausedWhileOpen = window.isUpdatePaused();
            close(editor);
        });
        EXPECT_TRUE(pausedWhileOpen);
        EXPECT_FALSE(window.isUpdatePaused());
    }

    // An open that fails after the edit began ends the edit it began.
    QObject receiver;
    const int status = DiaryEntryQt::editEntry(
        &plan, &data, task, -1, false, OVSlotQt(&receiver, "1no_such_slot(int)"), nullptr);
    EXPECT_TRUE(isError(status));
    EXPECT_FALSE(window.isUpdatePaused());
    EXPECT_FALSE(entry(task).isLocked());
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

TEST_F(EntryEditor, MovingAnAppointmentsStartKeepsItsOpeningLength)
{
    const int meeting = add('A', "Meeting");
    entry(meeting).getSpent()->setDate(OVDateSlot(at(5, 9), at(5, 10, 30)));
    settle();
    const auto slot = [&]() { return entry(meeting).getSpent()->getDate(); };
    edit(meeting, -1, [&](DiaryEntryQt& editor) {
        type(editor, "Start_Time", at(5, 11).format(std::string()));
        EXPECT_TRUE(slot().getEnd() == at(5, 12, 30)) << slot().getEnd().format(std::string());
        type(editor, "End_Time", at(5, 13).format(std::string()));
        type(editor, "Start_Time", at(5, 12).format(std::string()));
        EXPECT_TRUE(slot().getStart() == at(5, 12));
        EXPECT_TRUE(slot().getEnd() == at(5, 13, 30)) << slot().getEnd().format(std::string());
        editor.ok_pressed();
    });

    // A change that arrives while the editor closes is dropped.
    const std::string before = entryText(meeting);
    edit(meeting, -1, [&](DiaryEntryQt& editor) {
        editor.cancel_pressed();
        type(editor, "Title", "Too late");
    });
    EXPECT_EQ(entry(meeting).getProps()->getTitle(), "Meeting");
    EXPECT_EQ(entryText(meeting), before);
}

// On a machine in Berlin, a Start typed into the last evening of 9997 whose kept length would put
// the end past the years a date may hold is refused with the date reader's reason and moves
// nothing; one whose end stays within them moves the meeting there.  Saved and reopened, the
// meeting reads back as stored.
TEST_F(EntryEditor, AStartWhoseKeptEndLeavesTheYearsIsRefused)
{
    ZoneScope berlin(tzBerlin);
    const auto evening = [](int day, int hour, int minute = 0) {
        return OVDate(9997, 11, day - 1, hour, minute, 0, 0, OVZoneLocal);
    };
    const int meeting = add('A', "Meeting");
    entry(meeting).getSpent()->setDate(OVDateSlot(evening(30, 20), evening(30, 21, 30)));
    settle();
    const auto slot = [&]() { return entry(meeting).getSpent()->getDate(); };
    const OVDateSlot was = slot();
    edit(meeting, -1, [&](DiaryEntryQt& editor) {
        const QLabel* warning = editor.form().warningLabel;
        typeKeys(editor, "Start_Time", "9997-12-31 23:00");
        EXPECT_TRUE(slot() == was) << slot().getStart().format("%C");
        EXPECT_TRUE(warning->isVisible());
        EXPECT_NE(warning->text().toStdString().find(
                      "Start Time: 9997-12-31 23:00 would move the end out of the years a date "
                      "may hold: the year must be 1 to 9997"),
            std::string::npos)
            << warning->text().toStdString();
        typeKeys(editor, "Start_Time", "9997-12-31 22:00");
        EXPECT_FALSE(warning->isVisible()) << warning->text().toStdString();
        editor.ok_pressed();
    });
    const OVDateSlot moved = slot();
    EXPECT_TRUE(moved == OVDateSlot(evening(31, 22), evening(31, 23, 30)))
        << moved.getStart().format("%C") << " " << moved.getEnd().format("%C");
    const std::string file = plan.getCompleteFile();
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(plan.close(), OVErrC_ok);
    ASSERT_EQ(plan.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
    EXPECT_EQ(slot().getStart(), moved.getStart());
    EXPECT_EQ(slot().getEnd(), moved.getEnd());
}

// An appointment's Start moved a day onto each change night, and Ok, moves it as Postpone Day
// does: each end at its own time on that night's clock (a start typed into a skipped hour, read
// as the clock moves it, keeps the hour after it), every end in its clock's code, saved and read
// back.
TEST_F(EntryEditor, AStartMovedByDaysKeepsTheHoursOnTheClock)
{
    using namespace OvSlotMoves;
    forEachNight([&](const ChangeNight& night) {
        std::vector<std::pair<int, OVDateSlot>> moved;
        for (const Appointment& a : appointments) {
            const int id = add('A', a.name);
            const OVDateSlot original = originalOf(night, a, dayMove);
            entry(id).getSpent()->setDate(original);
            settle();
            OVWallClock start, end;
            targetOf(night, a, start, end);
            edit(id, -1, [&](DiaryEntryQt& editor) {
                type(editor, "Start_Time", start.placedOn(OVZoneLocal).format(std::string()));
                editor.ok_pressed();
            });
            moved.emplace_back(id, original);
        }
        const std::string file = plan.getCompleteFile();
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
        for (std::size_t i = 0; i < moved.size(); ++i) {
            SCOPED_TRACE(appointments[i].name);
            expectMoved(night, appointments[i], dayMove, moved[i].second,
                entry(moved[i].first).getSpent()->getDate());
        }
    });
}

// A night shift's Start typed every half hour through a change night, and Ok, moves the whole
// shift by the time on the clock: it ends eight hours on the clock after the start the clock
// shows (seven or nine hours long where it spans the change; a start typed into the skipped hour
// is moved on as the clock moves it), each end in its clock's code, the End field showing the end
// stored; saved and read back.  Berlin and New York, spring and autumn.  A start typed on the
// change day before the change once moved the shift by whole days and back by elapsed time,
// ending it an hour late.
TEST_F(EntryEditor, AStartTypedThroughAChangeNightKeepsTheShiftsHoursOnTheClock)
{
    using namespace OvSlotMoves;
    constexpr std::int64_t eightHours = 8 * 3600;
    for (const ChangeNight& night : nights) {
        if (night.fromZoneData)
            continue;
        SCOPED_TRACE(night.name);
        const ZoneScope zone(night.tz);
        const OVWallClock eve = wallOf(2028, night.month, night.day + night.eve, 22, 0);
        OVDate like;
        like.setTimeT(0, OVZoneLocal);
        struct Typed
        {
            int id;
            std::string text;
            std::string endShown; // the End field after the Start was typed
        };
        std::vector<Typed> typed;
        OVDate shiftStart, shiftEnd;
        OVWallClock::placeSlot(
            eve, { eve.day, eve.second + eightHours }, like, like, shiftStart, shiftEnd);
        // By default the small hours around the change, 00:30 to 03:30; the long run the night.
        const bool wholeNight = OvTest::thoroughness() > 1;
        for (int half = wholeNight ? 0 : 5; half <= (wholeNight ? 16 : 11); ++half) {
            const std::int64_t second = eve.second + half * 1800;
            const OVWallClock start = { eve.day + second / 86400, second % 86400 };
            const int id = add('A', "Night shift");
            entry(id).getSpent()->setDate(OVDateSlot(shiftStart, shiftEnd));
            typed.push_back({ id, wallText(start), "" });
        }
        settle();
        for (Typed& t : typed) {
            edit(t.id, -1, [&t](DiaryEntryQt& editor) {
                typeKeys(editor, "Start_Time", t.text);
                const auto* end = qobject_cast<QLineEdit*>(
                    editor.form().variableForm->findItem("End_Time")->fieldWidget());
                ASSERT_NE(end, nullptr);
                t.endShown = end->text().toStdString();
                if (t.text.find("03-26 01:30") != std::string::npos)
                    OvTest::saveScreenshot(&editor, "editor-start-typed-on-change-night");
                editor.ok_pressed();
            });
        }
        const std::string file = plan.getCompleteFile();
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
        for (const Typed& t : typed) {
            SCOPED_TRACE(t.text);
            const OVDateSlot slot = entry(t.id).getSpent()->getDate();
            const OVDate& start = slot.getStart();
            const OVDate& end = slot.getEnd();
            int year = 0, month = 0, day = 0, hour = 0, minute = 0;
            std::sscanf(t.text.c_str(), "%d-%d-%d %d:%d", &year, &month, &day, &hour, &minute);
            EXPECT_EQ(wallText(OVWallClock::of(start)),
                shownWall(wallOf(year, month, day, hour, minute)));
            EXPECT_EQ(OVWallClock::of(end).wallSeconds() - OVWallClock::of(start).wallSeconds(),
                eightHours)
                << end.format("%Y-%m-%d %H:%M %Z");
            EXPECT_EQ(start.getTimeZone(), localZoneAt(secondsOf(start)));
            EXPECT_EQ(end.getTimeZone(), localZoneAt(secondsOf(end)));
            EXPECT_EQ(t.endShown, end.format(std::string()));
        }
    }
}

// An appointment never ends before it starts: an End typed before the Start
// is refused with the reason and changes nothing; a Start typed after the End
// of one of no length takes the End along.
TEST_F(EntryEditor, AnAppointmentNeverEndsBeforeItStarts)
{
    const int meeting = add('A', "Meeting");
    entry(meeting).getSpent()->setDate(OVDateSlot(at(5, 9), at(5, 10, 30)));
    const int call = add('A', "Call");
    entry(call).getSpent()->setDate(OVDateSlot(at(5, 9), at(5, 9)));
    settle();
    const auto slot = [&](int id) { return entry(id).getSpent()->getDate(); };
    edit(meeting, -1, [&](DiaryEntryQt& editor) {
        const QLabel* warning = editor.form().warningLabel;
        const std::string early = at(5, 8).format(std::string());
        typeKeys(editor, "End_Time", early);
        EXPECT_TRUE(slot(meeting) == OVDateSlot(at(5, 9), at(5, 10, 30)))
            << slot(meeting).getEnd().format(std::string());
        EXPECT_TRUE(warning->isVisible());
        EXPECT_NE(warning->text().toStdString().find(
                      early + " is before the start, " + at(5, 9).format(std::string())),
            std::string::npos)
            << warning->text().toStdString();
        typeKeys(editor, "End_Time", at(5, 11).format(std::string()));
        EXPECT_TRUE(slot(meeting) == OVDateSlot(at(5, 9), at(5, 11)));
        EXPECT_FALSE(warning->isVisible());
        editor.ok_pressed();
    });
    EXPECT_TRUE(slot(meeting) == OVDateSlot(at(5, 9), at(5, 11)));
    edit(call, -1, [&](DiaryEntryQt& editor) {
        typeKeys(editor, "Start_Time", at(5, 14).format(std::string()));
        EXPECT_TRUE(slot(call) == OVDateSlot(at(5, 14), at(5, 14)))
            << slot(call).getEnd().format(std::string());
        editor.ok_pressed();
    });
}

// An End refused for lying before the Start is read again when the Start changes: once the
// Start is mended the End's text is taken and its reason goes; while it still lies before, its
// reason names the Start that stands now.
TEST_F(EntryEditor, AMendedStartTakesTheRefusedEndAndItsReasonGoes)
{
    const int meeting = add('A', "Meeting");
    entry(meeting).getSpent()->setDate(OVDateSlot(at(5, 9), at(5, 10, 30)));
    settle();
    const auto slot = [&]() { return entry(meeting).getSpent()->getDate(); };
    const auto shownEnd = [](DiaryEntryQt& editor) {
        const auto* line = qobject_cast<QLineEdit*>(
            editor.form().variableForm->findItem("End_Time")->fieldWidget());
        return line ? line->text().toStdString() : std::string();
    };
    const auto shown = [](const OVDate& date) { return date.format(std::string()); };
    edit(meeting, -1, [&](DiaryEntryQt& editor) {
        const QLabel* warning = editor.form().warningLabel;
        typeKeys(editor, "End_Time", shown(at(5, 8)));
        ASSERT_TRUE(warning->isVisible());

        // A Start still after the End: the End stays refused, its reason quoting the new Start.
        typeKeys(editor, "Start_Time", shown(at(5, 8, 30)));
        EXPECT_EQ(shownEnd(editor), shown(at(5, 8)));
        EXPECT_TRUE(warning->isVisible());
        EXPECT_NE(warning->text().toStdString().find("is before the start, " + shown(at(5, 8, 30))),
            std::string::npos)
            << warning->text().toStdString();
        EXPECT_EQ(warning->text().toStdString().find(shown(at(5, 9))), std::string::npos)
            << warning->text().toStdString();

        typeKeys(editor, "Start_Time", shown(at(5, 7)));
        EXPECT_FALSE(warning->isVisible()) << warning->text().toStdString();
        EXPECT_EQ(warning->text().toStdString().find("before the start"), std::string::npos);
        EXPECT_EQ(shownEnd(editor), shown(at(5, 8)));
        EXPECT_TRUE(slot() == OVDateSlot(at(5, 7), at(5, 8))) << shown(slot().getEnd());
        editor.ok_pressed();
    });
    EXPECT_TRUE(slot() == OVDateSlot(at(5, 7), at(5, 8))) << shown(slot().getEnd());
}

TEST_F(EntryEditor, ResourceAndTimeTypeChoices)
{
    addResource("Gone", OVDate::now() - OVDuration(29, 0, 0));
    addResource("Just Gone", OVDate::now() - OVDuration(28, 0, 0));
    const int parent = add('T', "Project");
    entry(parent).getProps()->setResource(anna);
    const int task = add('T', "Task", parent);
    const int meeting = add('A', "Meeting");
    const int top = add('T', "Top");
    settle();

    edit(task, -1, [&](DiaryEntryQt& editor) {
        const auto resources = comboTexts(editor.form().resourceCombo);
        EXPECT_TRUE(contains(resources, "<Parent>: Anna Müller"));
        EXPECT_TRUE(contains(resources, "<Unassigned>"));
        EXPECT_TRUE(contains(resources, "Just Gone"));
        EXPECT_FALSE(contains(resources, "Gone"));
        const auto timeTypes = comboTexts(editor.form().timeTypeCombo);
        EXPECT_TRUE(contains(timeTypes, "<Unassigned>"));
        EXPECT_TRUE(contains(timeTypes, "<Parent>: Unassigned") || timeTypes.size() > 2);
        EXPECT_FALSE(contains(timeTypes, "<Blocking>"));
        EXPECT_FALSE(contains(timeTypes, "<Free>"));
    });
    edit(top, -1, [&](DiaryEntryQt& editor) {
        EXPECT_TRUE(contains(comboTexts(editor.form().resourceCombo), "<Parent>: Unassigned"));
    });
    edit(meeting, -1, [&](DiaryEntryQt& editor) {
        const auto timeTypes = comboTexts(editor.form().timeTypeCombo);
        EXPECT_TRUE(contains(timeTypes, "<Blocking>"));
        EXPECT_TRUE(contains(timeTypes, "<Free>"));
        EXPECT_FALSE(contains(timeTypes, "<Unassigned>"));
        for (const std::string& text : timeTypes)
            EXPECT_NE(text.rfind("<Parent>", 0), 0u) << text;
    });
}

TEST_F(EntryEditor, CompleteIsReadOnlyUnderAutomaticProgress)
{
    struct Case
    {
        char type;
        int mode;
        bool readOnly;
    };
    const Case cases[]
        = { { 'T', 0, false }, { 'T', 1, true }, { 'T', 2, true }, { 'A', 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.mode));
        const int id = add(c.type, "Entry");
        entry(id).getTime()->setAutoProgress(c.mode);
        edit(id, -1, [&](DiaryEntryQt& editor) {
            const OVFormItemQt* field = editor.form().variableForm->findItem("Complete");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->dataType() == 0, c.readOnly);
        });
    }
}

TEST_F(EntryEditor, RedundantVariablesAreShownAndRemovedOnlyOnYes)
{
    const int task = add('T', "Task");
    entry(task).setVariable("Colour", "red");
    entry(task).setVariable("Size", "large");
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        const Ui_DiaryEntryQt& ui = editor.form();
        EXPECT_EQ(ui.removeLabel->text().toStdString(), "Redundant Fields: \n- Colour\n- Size\n");
        EXPECT_TRUE(ui.removeButton->isEnabled());
        EXPECT_TRUE(ui.warningLabel->isVisible());
        EXPECT_EQ(
            ui.warningLabel->text().toStdString(), "This entry has extra fields (see properties).");

        boxes.pressCaption = "No";
        editor.on_removeButton_pressed();
        EXPECT_EQ(boxes.boxes.back().title, "Remove Variables");
        EXPECT_NE(entry(task).findVariable("Colour"), nullptr);
        EXPECT_TRUE(editor.isModified());

        boxes.pressCaption = "Yes";
        editor.on_removeButton_pressed();
        EXPECT_EQ(entry(task).findVariable("Colour"), nullptr);
        EXPECT_EQ(entry(task).findVariable("Size"), nullptr);
        EXPECT_EQ(ui.removeLabel->text().toStdString(), "No redundant fields.");
        EXPECT_FALSE(ui.removeButton->isEnabled());
        EXPECT_FALSE(ui.warningLabel->isVisible());
        editor.ok_pressed();
    });
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
}

TEST_F(EntryEditor, LoadingRunsNoChangeSlot)
{
    const int parent = add('T', "Project");
    const int task = add('T', "Task", parent);
    DiaryEntry& e = entry(task);
    e.getProps()->setDetails("<b>bold</b> details");
    e.getProps()->setResource(anna);
    e.getProps()->setBookmark(true);
    e.getProps()->setReport(true);
    e.getProps()->setPreserve(true);
    e.setVariable("Colour", "red");
    settle();

    DiaryEntryQt editor(&plan, &e, &data, nullptr);
    const Ui_DiaryEntryQt& ui = editor.form();
    int changes = 0;
    const auto count = [&changes]() { ++changes; };
    for (OVFormQt* form : { ui.variableForm, ui.repeatingForm, ui.baselineForm })
        QObject::connect(form, &OVFormQt::value_changed, count);
    for (QComboBox* combo : { static_cast<QComboBox*>(ui.resourceCombo), ui.timeTypeCombo,
             ui.typeCombo, ui.autoProgressCombo })
        QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), count);
    QObject::connect(ui.entryDetails, &QTextEdit::textChanged, count);
    QObject::connect(ui.urlField, &QTextEdit::textChanged, count);
    for (QCheckBox* box : { ui.bookmarkCheckBox, ui.preserveCheckBox, ui.reportCheckBox,
             ui.preventOthersCheckbox, ui.preventDependCheckbox })
        QObject::connect(box, &QCheckBox::toggled, count);

    ASSERT_EQ(editor.init(), OVErrC_ok);
    ASSERT_EQ(editor.load(), OVErrC_ok);
    ASSERT_EQ(editor.load(), OVErrC_ok);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.isModified());
    EXPECT_TRUE(ui.bookmarkCheckBox->isChecked());
    EXPECT_EQ(ui.resourceCombo->currentData(256).toInt(), anna);
    EXPECT_EQ(ui.typeCombo->currentIndex(), 4);
    EXPECT_EQ(editor.windowTitle().toStdString(),
        "Task: Task - Default, ID " + std::to_string(e.getId()));
}

TEST_F(EntryEditor, FreshFormShowsIconsTipsAndItsOwnTexts)
{
    const int task = add('T', "Task");
    DiaryEntryQt editor(&plan, &entry(task), &data, nullptr);
    const Ui_DiaryEntryQt& ui = editor.form();
    EXPECT_EQ(editor.objectName().toStdString(), "DiaryEntryQt");
    EXPECT_EQ(editor.windowTitle().toStdString(), "Diary Entry");
    EXPECT_EQ(ui.warningLabel->text().toStdString(), "TextLabel");
    ASSERT_EQ(ui.tabWidget->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(ui.tabWidget->tabIcon(i).isNull()) << i;
        EXPECT_TRUE(ui.tabWidget->tabText(i).isEmpty()) << i;
    }
    for (QPushButton* button : { ui.addDependSpecButton, ui.removeDependSpecButton,
             ui.dependencyDetailsButton, ui.addDependNameButton, ui.removeDependNameButton,
             ui.addSpentButton, ui.editSpentButton, ui.deleteSpentButton, ui.addPlanButton,
             ui.editPlanButton, ui.deletePlanButton }) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_EQ(ui.excludeDateButton->toolTip().toStdString(),
        "Exlude a single date from the repeating pattern.");
    EXPECT_EQ(ui.addDependNameButton->toolTip().toStdString(),
        "Make this task depend pn another that has a specific name.");
    EXPECT_EQ(ui.spentList->headerItem()->text(3).toStdString(), "Resource");
    // Help describes the tab the user is on.
    ui.tabWidget->setCurrentWidget(ui.propertiesTab);
    editor.show_help();
    EXPECT_EQ(editor.getManual(), "entryedit.html");
    EXPECT_EQ(
        editor.getDescription(), "This tab lets you edit some advanced properties of the entry.");
    const std::vector<std::string> types = comboTexts(ui.typeCombo);
    EXPECT_EQ(types,
        (std::vector<std::string> {
            "Object", "Journal", "Person", "Address", "Task", "Appointment" }));
}

// Under Xvfb: the editor on a task, each of its tabs, and on a journal note,
// laid out without faults; on a screen narrower than 1000 pixels the
// details form puts its labels above the fields.
TEST_F(EntryEditor, ScreenLayout)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "needs a real X server";
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    const int task = add('T', "Write the quarterly report");
    entry(task).getProps()->setDetails("Figures from the last three months.");
    entry(task).setVariable("Colour", "red");
    const int note = add('J', "Call with Müller");
    // Something in every list of the task's pages.
    const int figures = add('T', "Collect the figures");
    entry(task).getDepend()->addDepend(figures);
    entry(task).getDepend()->addDependTitle("Review by Müller");
    entry(task).getRepeat()->setExcludeRepeat("03-Mar-2024,01-May-2024&05-May-2024");
    entry(task).getSpent()->editSession().addSlot(OVDateSlot(at(5, 9), at(5, 10, 30)), anna);
    entry(task).getPlan()->editPlanned().addSlot(OVDateSlot(at(6, 9), at(6, 12)), anna);
    ASSERT_EQ(entry(task).updateVariables(), OVErrC_ok);
    settle();
    for (const int id : { task, note }) {
        DiaryEntryQt editor(&plan, &entry(id), &data, nullptr);
        ASSERT_EQ(editor.init(), OVErrC_ok);
        ASSERT_EQ(editor.load(), OVErrC_ok);
        editor.show();
        OvTest::settleLayouts();
        const Ui_DiaryEntryQt& ui = editor.form();
        const OVFormItemQt* title = ui.variableForm->findItem("Title");
        ASSERT_NE(title, nullptr);
        const bool above
            = title->labelWidget()->geometry().bottom() <= title->fieldWidget()->geometry().top();
        EXPECT_EQ(above, width < 1000);
        for (int i = 0; i < ui.tabWidget->count(); ++i) {
            ui.tabWidget->setCurrentIndex(i);
            OvTest::settleLayouts();
            const QString name = QStringLiteral("entryeditor-%1-%2-%3")
                                     .arg(id == task ? "task" : "note")
                                     .arg(ui.tabWidget->widget(i)->objectName())
                                     .arg(width);
            EXPECT_TRUE(OvTest::layoutProblems(&editor).isEmpty())
                << name.toStdString() << ": "
                << OvTest::layoutProblems(&editor).join("; ").toStdString();
            EXPECT_FALSE(OvTest::saveScreenshot(&editor, name).isEmpty());
        }
        editor.hide();
    }
}

} // namespace

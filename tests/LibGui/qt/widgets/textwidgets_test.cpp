// Completion choices and the text widgets.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/widgets/ovcompleterqt.h"
#include "LibGui/qt/widgets/ovlabelqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "tests/common/windowwait.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Omvari;

namespace {

using Texts = std::vector<std::string>;

// Filtering works on bytes: A to Z fold, and every other byte must be equal. Matches come back in
// the order given to setChoices, so "an" yields "Banana" before "ANT".
TEST(Completer, MatchesAsciiLettersInAnyCaseAndOtherBytesExactly)
{
    OVCompleterQt completer;
    completer.setChoices({ "Apple", "Banana", "ANT", "Überweisung", "über" });
    EXPECT_EQ(completer.matchingChoices("an"), (Texts { "Banana", "ANT" }));
    // Empty text is contained in every string, so the whole list comes back.
    EXPECT_EQ(completer.matchingChoices(""), completer.choices());
    // In UTF-8 "ü" is C3 BC and "Ü" is C3 9C. The second bytes differ and neither is an ASCII
    // letter, so the two spellings find different entries.
    EXPECT_EQ(completer.matchingChoices("über"), (Texts { "über" }));
    EXPECT_EQ(completer.matchingChoices("Über"), (Texts { "Überweisung" }));
    // Folding still applies to the ASCII letters of a choice that also holds other bytes: "WEIS"
    // is found inside "Überweisung".
    EXPECT_EQ(completer.matchingChoices("WEIS"), (Texts { "Überweisung" }));
    EXPECT_EQ(completer.count(), 5);

    // The pop-up offers the same choices, containing the text in any case.
    auto* model = qobject_cast<QStringListModel*>(completer.model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->stringList().at(3), QString::fromUtf8("Überweisung"));
    EXPECT_EQ(completer.filterMode(), Qt::MatchContains);
    EXPECT_EQ(completer.caseSensitivity(), Qt::CaseInsensitive);
}

// Copy construction and assignment differ: a constructed copy has the choices but no model, while
// assigning to an existing completer leaves it with a model filled from the source.
TEST(Completer, CopiesHaveNoModelAndResetEmptiesThePopup)
{
    OVCompleterQt completer;
    completer.setChoices({ "one", "two" });
    OVCompleterQt copy(completer);
    EXPECT_EQ(copy.model(), nullptr);
    EXPECT_EQ(copy.matchingChoices("o"), (Texts { "one", "two" }));
    // Without a model there is nothing to pop up, and showAll reports that by returning false.
    // Filtering above still works because it uses the choices, not the model.
    EXPECT_FALSE(copy.showAll());

    OVCompleterQt assigned;
    assigned = completer;
    // The reference names the same object, so the next line is a self-assignment. Both the choices
    // and the model's two rows must survive it.
    OVCompleterQt& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.choices(), completer.choices());
    EXPECT_EQ(qobject_cast<QStringListModel*>(assigned.model())->stringList().size(), 2);

    assigned.reset();
    EXPECT_EQ(assigned.count(), 0);
    EXPECT_TRUE(qobject_cast<QStringListModel*>(assigned.model())->stringList().isEmpty());
}

TEST(LineEdit, SecondFieldButtonReplacesTheFirstAndIsConnected)
{
    QWidget form;
    auto* field = new OVLineEditQt(&form);
    QLineEdit target("clear me");
    // The slot is passed as a plain string. The leading "1" is what Qt's SLOT() macro puts before
    // a signature, and a string connection needs it to tell slots from signals.
    QPushButton* first
        = field->setFieldButton(":/LibGui/images/32/Expand.png", "1clear()", &target);
    // A QPointer turns null when its object is destroyed. Since no event loop runs before the
    // check, the first button must be deleted within the second call, not later.
    QPointer<QPushButton> firstGuard(first);
    QPushButton* second
        = field->setFieldButton(":/LibGui/images/32/Expand.png", "1clear()", &target);
    EXPECT_TRUE(firstGuard.isNull());
    EXPECT_EQ(field->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(field->fieldButton(), second);
    // A button that took focus on a click would pull it out of the field the user is typing in.
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(target.text().isEmpty());
}

TEST(LineEdit, PaddingStyleReplacesTheReadOnlyLookOnTheNextChange)
{
    QWidget form;
    auto* field = new OVLineEditQt(&form);
    field->resize(200, 24);
    // An empty icon, an empty slot and a null receiver still give a button, so the layout can be
    // checked without any action behind it.
    QPushButton* button = field->setFieldButton("", "", nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, OvTest::windowHangGuardMs));
    // The padding keeps text from running under the button. For a button 20 pixels wide it is
    // 24px, and in the 200 pixel field the button would start at 200 - 20 - 2 = 178.
    EXPECT_EQ(field->styleSheet(),
        QString("QLineEdit { padding-right: %1px; } ").arg(button->width() + 4));
    EXPECT_EQ(button->x(), field->width() - button->width() - 2);

    // The read-only look and the padding share one style sheet, so whichever is written last wins.
    // Setting the look hides the button and drops the padding; the next text change writes the
    // padding again.
    field->setReadOnlyStyle(true);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(field->styleSheet(), "QLineEdit {background-color: transparent;}");
    field->setText("changed");
    EXPECT_TRUE(field->styleSheet().startsWith("QLineEdit { padding-right: "));
}

// A dialog that records the keys reaching it.
class KeyDialog : public OVDialogQt
{
public:
    // Records only Return or Enter held with Ctrl, and does so before the base class handles the
    // key. Every key is still passed on, so the dialog keeps its normal behaviour.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & Qt::ControlModifier))
            seen.push_back("dialog");
        OVDialogQt::keyPressEvent(event);
    }
    std::vector<std::string> seen;
};

TEST(LineEdit, CtrlReturnReachesTheDialogOnceAfterTheField)
{
    KeyDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new OVLineEditQt(&dialog);
    layout->addWidget(field);
    // The field and the dialog write to the same list, so one comparison checks both the order and
    // the number of deliveries. A key delivered twice would add a third entry.
    QObject::connect(field, &QLineEdit::returnPressed, [&] { dialog.seen.push_back("field"); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.seen, (Texts { "field", "dialog" }));
    dialog.seen.clear();
    // The number pad sends Key_Enter with the keypad modifier, a different key code from
    // Key_Return, and must take the same path.
    QTest::keyClick(field, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(dialog.seen, (Texts { "field", "dialog" }));
}

TEST(LineEdit, FocusSelectsAndSignalsExceptWhenThePopupCloses)
{
    QWidget form;
    auto* field = new OVLineEditQt(&form);
    // The second field is there to take the focus away, because setting focus on a widget that
    // already has it sends no focus event.
    auto* other = new QLineEdit(&form);
    other->move(0, 40);
    field->setText("some text");
    field->setSelectOnFocus(true);
    QSignalSpy focused(field, &OVLineEditQt::focused);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, OvTest::windowHangGuardMs));
    // In an inactive window setFocus only remembers the widget, so the window has to be active
    // before focus events are counted.
    QApplication::setActiveWindow(&form);

    field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(focused.count(), 1);
    EXPECT_EQ(field->selectedText(), "some text");

    other->setFocus(Qt::OtherFocusReason);
    // Clears what the first focus selected; otherwise an old selection could be mistaken for a new
    // one below.
    field->deselect();
    // Qt uses this reason when focus returns from a closing pop-up. The count stays at 1 and
    // nothing is selected, so text just completed is not marked for overwriting.
    field->setFocus(Qt::PopupFocusReason);
    EXPECT_EQ(focused.count(), 1);
    EXPECT_TRUE(field->selectedText().isEmpty());
}

TEST(LineEdit, ChosenCompletionAndTextsCrossAsUtf8)
{
    OVLineEditQt field;
    QSignalSpy chosen(&field, &OVLineEditQt::completer_was_chosen);
    // An empty choice is ignored and sends no signal, while a real one sets the text and signals
    // once.
    field.completer_chosen("");
    EXPECT_EQ(chosen.count(), 0);
    field.completer_chosen("Größe");
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(field.text(), QString::fromUtf8("Größe"));
    EXPECT_EQ(getLineEditText(&field), "Größe");
    setLineEditText(&field, "Müller");
    EXPECT_EQ(field.text(), QString::fromUtf8("Müller"));
    // The class has its own completer(), which returns a reference. The qualified call asks the
    // base class, showing that the same object is the one installed in Qt.
    EXPECT_EQ(field.QLineEdit::completer(), &field.completer());
}

TEST(TextBrowser, SelectionLeavesTypingInAnotherFieldWorking)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* browser = new OVTextBrowserQt(&form);
    auto* field = new QLineEdit(&form);
    layout->addWidget(browser);
    layout->addWidget(field);
    browser->setPlainText("Selected words here");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, OvTest::windowHangGuardMs));
    QApplication::setActiveWindow(&form);

    browser->selectAll();
    EXPECT_TRUE(browser->textCursor().hasSelection());
    // A keyboard grab would send every key press to the browser whatever has the focus, and the
    // typing below would never arrive.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    field->setFocus();
    // The keys go to whichever widget has the focus, not straight to the field, so the test also
    // covers the focus change.
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(field->text(), "typed");
}

// A text pasted or dropped into a one-line field, the toolkit's or a plain one given the rule,
// leaves out the one line break that ends it, whichever way it came: Ctrl+V, the context menu's
// Paste, the touch Paste, a drop.  A line break inside the text stays as pasted.
TEST(LineEdit, APasteOrDropLeavesOutOneTrailingLineBreakEveryWay)
{
    // "\r\n" counts as one break and goes as a whole, while "a\n\n" loses only its last "\n" and
    // keeps the first.
    const struct
    {
        const char* pasted;
        const char* shown;
    } cases[] = {
        { "50%\n", "50%" },
        { "Ann Lee\r\n", "Ann Lee" },
        { "a\r", "a" },
        { "a\n\n", "a\n" },
        { "a\nb", "a\nb" },
        { "plain", "plain" },
    };
    OVLineEditQt toolkit;
    QLineEdit plain;
    pasteAsOneLine(&plain);
    // Each entry performs one way of pasting on the field it is given, taking the text from the
    // clipboard. Two fields, three ways and six cases make 36 runs.
    const std::vector<std::pair<const char*, std::function<void(QLineEdit&)>>> ways = {
        { "keys",
            [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); } },
        { "menu",
            [](QLineEdit& field) {
                QContextMenuEvent event(
                    QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(&field, &event);
                // QLineEdit opens its menu without waiting for a choice, so sendEvent returns with
                // the menu open as the active pop-up.
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                const auto actions = menu->actions();
                const auto paste
                    = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                          // The text is looked up through QLineEdit's own translations, and only
                          // its start is compared because the menu entry may carry the shortcut
                          // after it.
                          return action->text().startsWith(QLineEdit::tr("&Paste"));
                      });
                ASSERT_NE(paste, actions.end());
                (*paste)->trigger();
                // Triggering the action from code does not close the menu. Left open, it would
                // still be the active pop-up in the next case.
                menu->close();
            } },
        { "drop",
            [](QLineEdit& field) {
                QMimeData data;
                data.setText(QApplication::clipboard()->text());
                const QPoint at(field.width() - 2, 5);
                // Qt hands a drop to the widget that accepted the drag when it entered, so the
                // enter event has to come first.
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &enter);
                QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &event);
            } },
    };
    // The cast gives both list entries the same pointer type, which the braced list needs.
    for (QLineEdit* field : { static_cast<QLineEdit*>(&toolkit), &plain }) {
        field->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(field, OvTest::windowHangGuardMs));
        for (const auto& way : ways) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(way.first) + ": " + c.pasted);
                field->clear();
                field->setFocus();
                QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
                way.second(*field);
                EXPECT_EQ(field->text().toStdString(), c.shown);
            }
        }
        field->hide();
    }
    QApplication::clipboard()->setText(QStringLiteral("touch\n"));
    toolkit.clear();
    toolkit.paste_pressed();
    EXPECT_EQ(toolkit.text().toStdString(), "touch");
}

TEST(TextBrowser, ContextRequestsOnlyUnderTheDefaultPolicy)
{
    OVTextBrowserQt browser;
    browser.resize(300, 200);
    browser.setHtml("<p><a href=\"entry:12\">Entry twelve</a></p><p>plain</p>");
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser, OvTest::windowHangGuardMs));
    QSignalSpy requests(&browser, &OVTextBrowserQt::contextRequested);
    QTextCursor link = browser.document()->find("twelve");
    // Moving the cursor two characters into "twelve" drops the selection and gives a point well
    // inside the link, in viewport coordinates.
    link.setPosition(link.selectionStart() + 2);
    const QPoint onLink = browser.cursorRect(link).center();
    const auto rightClick = [&](const QPoint& at) {
        // A scroll area receives its mouse and menu events through the viewport, so position and
        // target both refer to that.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, browser.viewport()->mapToGlobal(at));
        QApplication::sendEvent(browser.viewport(), &event);
    };
    rightClick(onLink);
    EXPECT_EQ(requests.count(), 0);

    browser.setContextMenuPolicy(Qt::DefaultContextMenu);
    rightClick(onLink);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].toString(), "entry:12");
    EXPECT_EQ(requests[0][1].toPoint(), onLink);
    // This point is blank space in the 300 by 200 browser. The request is still sent, with an
    // empty link.
    rightClick(QPoint(250, 180));
    ASSERT_EQ(requests.count(), 2);
    EXPECT_TRUE(requests[1][0].toString().isEmpty());
}

class ApplyDialog : public OVDialogQt
{
public:
    // Notes the flag of each call and, when fail is set, returns a raised warning in place of
    // OVErrC_ok.
    int apply(bool final) override
    {
        applied.push_back(final);
        return fail ? raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "bad") : OVErrC_ok;
    }
    std::vector<bool> applied;
    bool fail = false;
};

TEST(TextEdit, DetailsFinishedWritesAndAppliesTheDialog)
{
    ApplyDialog dialog;
    // The extra widget puts the dialog two levels above the edit, so looking only at the direct
    // parent would not find it.
    auto* inner = new QWidget(&dialog);
    auto* edit = new OVTextEditQt(inner);
    dialog.show();
    edit->setFocus();
    edit->details_finished("Long notes\nsecond line");
    EXPECT_EQ(edit->toPlainText(), "Long notes\nsecond line");
    EXPECT_FALSE(edit->hasFocus());
    // One apply with final false: the text is applied while the dialog stays open.
    EXPECT_EQ(dialog.applied, (std::vector<bool> { false }));

    // A failing apply is shown and the program goes on.
    OvTest::DelayedHandlerCount shown;
    dialog.fail = true;
    edit->details_finished("again");
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(dialog.isVisible());

    // Outside a dialog only the text is written.
    OVTextEditQt alone;
    alone.details_finished("just text");
    EXPECT_EQ(alone.toPlainText(), "just text");
}

TEST(TextEdit, KeepScrollHelpersKeepThePosition)
{
    OVTextEditQt edit;
    edit.resize(200, 100);
    std::string text;
    // 200 lines in an edit 100 pixels high give a long scroll range, so a position well below the
    // top is possible.
    for (int i = 0; i < 200; ++i)
        text += "Line " + std::to_string(i) + "\n";
    setTextKeepScroll(&edit, text);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit, OvTest::windowHangGuardMs));
    edit.verticalScrollBar()->setValue(400);
    // The bar limits a value to its range, so the position is read back. It must be above 0, since
    // a reset to the top would otherwise go unnoticed.
    const int before = edit.verticalScrollBar()->value();
    ASSERT_GT(before, 0);
    // The added line makes the text differ, so it really is set again, while everything above the
    // visible part stays the same.
    setTextKeepScroll(&edit, text + "one more\n");
    EXPECT_EQ(edit.verticalScrollBar()->value(), before);
}

TEST(Label, SelectsAndCopies)
{
    OVLabelQt label;
    label.setText("Copy me");
    label.select_all_pressed();
    EXPECT_EQ(label.selectedText(), "Copy me");
    // Copying takes the current selection, so the select call has to come first.
    label.copy_pressed();
    EXPECT_EQ(QApplication::clipboard()->text(), "Copy me");
    std::ostringstream out;
    label.dump(out, 0);
    EXPECT_NE(out.str().find("OVGestureHandlerQt"), std::string::npos);
}

} // namespace

// The button bar: order, keys and tool tips of the standard buttons, nested boxes; the details
// dialogs.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/dialogs/ovdetailsqt.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovquicktourqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovbuttonqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "tests/common/windowwait.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// The row as the user reads it: "|" a spacer, "?" an icon button, else captions.
std::string rowText(OVButtonBoxQt& bar)
{
    // Walks the layout items from left to right with one blank between them, so a bar with a help
    // button, a spacer, Ok and Cancel reads "? | Ok Cancel".
    std::string text;
    QLayout* row = bar.row()->layout();
    for (int i = 0; i < row->count(); ++i) {
        if (!text.empty())
            text += " ";
        QLayoutItem* item = row->itemAt(i);
        if (item->spacerItem())
            text += "|";
        else if (auto* button = qobject_cast<QPushButton*>(item->widget()))
            text += button->text().isEmpty() ? "?" : button->text().toStdString();
        else
            text += "field";
    }
    return text;
}

// A dialog with the standard bar, counting what its buttons did.
class BarDialog : public OVDialogQt
{
public:
    // Builds the bar in the order that names and row depend on: the bar gets its object name
    // before a button is added, since the buttons take theirs from it, and the help button, if
    // asked for, goes in before Ok and Cancel.
    explicit BarDialog(bool help)
    {
        auto* layout = new QVBoxLayout(this);
        bar = new OVButtonBoxQt(this);
        bar->setObjectName("buttonBox");
        layout->addWidget(bar);
        if (help)
            bar->addHelpButton(this, "task.html", "Edit a task.");
        buttons = bar->addOkCancel(this, &BarDialog::ok, this, &BarDialog::cancel);
        finishSetup();
    }
    // Ok and Cancel only count here and do not close the dialog, so one test can fire both on the
    // same open window.
    void ok() { ++oks; }
    void cancel() { ++cancels; }
    OVButtonBoxQt* bar;
    std::pair<QPushButton*, QPushButton*> buttons;
    int oks = 0;
    int cancels = 0;
};

TEST(ButtonBox, OkCancelOrderKeysAndTips)
{
    BarDialog dialog(false);
    EXPECT_EQ(rowText(*dialog.bar), "| Ok Cancel");
    EXPECT_TRUE(dialog.buttons.first->isDefault());
    EXPECT_EQ(
        dialog.buttons.first->toolTip(), "Save your changes and close this screen.\n(Ctrl+Return)");
    EXPECT_EQ(
        dialog.buttons.second->toolTip(), "Throw away the changes and close this screen.\n(Esc)");
    // Each named by the row's item count before it: a spacer came with Ok.
    EXPECT_EQ(dialog.buttons.first->objectName(), "buttonBox0");
    // Ok went in behind a spacer, which makes two items, hence 2 and not 1 for Cancel.
    EXPECT_EQ(dialog.buttons.second->objectName(), "buttonBox2");
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Shortcuts work only in the active window, so the keys must wait until the window system has
    // made this one active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, OvTest::windowHangGuardMs));
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The buttons answer once their press animation is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.oks + dialog.cancels == 2; }, 120000));
    // The wait above is content with two answers from either button; these checks make sure that
    // each key reached its own button once.
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_TRUE(dialog.isVisible());
}

// Takes the place of the quick tour: showIntro opens nothing, keeps the widget and slot it was
// asked for and reports success, so the test can read both afterwards.
struct TourRecorder : OVQuickTourQt
{
    int showIntro(QWidget* widget, const std::string& slot) override
    {
        shownOver = widget;
        this->slot = slot;
        return OVErrC_ok;
    }
    QWidget* shownOver = nullptr;
    std::string slot;
};

TEST(ButtonBox, HelpButtonComesFirstAndOpensTheTour)
{
    BarDialog dialog(true);
    EXPECT_EQ(rowText(*dialog.bar), "? | Ok Cancel");
    auto* help = qobject_cast<QPushButton*>(dialog.bar->row()->layout()->itemAt(0)->widget());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->toolTip(), "Show help for this page.\n(F1)");
    EXPECT_EQ(dialog.bar->manual(), "task.html");
    EXPECT_EQ(dialog.getManual(), "task.html");
    EXPECT_EQ(dialog.getDescription(), "Edit a task.");
    QTest::mousePress(help, Qt::LeftButton); // nothing installed: nothing happens
    QTest::mouseRelease(help, Qt::LeftButton);
    TourRecorder tour;
    // The recorder is a local object, so it is installed for this one press only and taken out
    // again before the test ends.
    OVQuickTourQt::install(&tour);
    QTest::mousePress(help, Qt::LeftButton);
    QTest::mouseRelease(help, Qt::LeftButton);
    OVQuickTourQt::install(nullptr);
    EXPECT_EQ(tour.shownOver, &dialog);
    // SLOT() puts the digit 1 in front of the signature, so this is the string form of the slot
    // do_update().
    EXPECT_EQ(tour.slot, "1do_update()");
}

TEST(ButtonBox, PlacementSpacersNamesAndTips)
{
    OVButtonBoxQt bar;
    bar.setObjectName("buttonBox");
    // In a bar that is still empty, an AtStart button brings a spacer behind it, so the row now
    // holds two items and the next button is number 2.
    QPushButton* first = bar.addButton("Zero", "", "", OVButtonBoxQt::AtStart, "", "", nullptr);
    QPushButton* second = bar.addButton(
        "One", "", "", OVButtonBoxQt::AtEnd | OVButtonBoxQt::Spaced, "", "Esc", nullptr);
    EXPECT_EQ(rowText(bar), "Zero | One"); // the row already ended in a spacer
    EXPECT_EQ(first->objectName(), "buttonBox0");
    EXPECT_EQ(second->objectName(), "buttonBox2");
    // With no tip text the key stands alone, without the line break that otherwise comes before
    // it.
    EXPECT_EQ(second->toolTip(), "(Esc)");
    // Without Spaced a button joins the one before it; with Spaced it gets a spacer in front
    // unless the row already ends in one. So Two follows One directly and Three stands apart.
    bar.addButton("Two", "", "tip", OVButtonBoxQt::AtEnd, "", "", nullptr);
    bar.addButton(
        "Three", "", "tip", OVButtonBoxQt::AtEnd | OVButtonBoxQt::Spaced, "", "", nullptr);
    EXPECT_EQ(rowText(bar), "Zero | One Two | Three");
    QPushButton* close = bar.addCloseButton("", "", false, nullptr);
    EXPECT_EQ(close->toolTip(), "Close this screen\n(Esc)");
    EXPECT_EQ(rowText(bar), "Zero | One Two | Three Close");
}

bool showsIcon(QPushButton* button, const char* path)
{
    // Icons have no comparison of their own, so both are drawn at 24 pixels and compared as
    // images. A path that does not load gives a null image, which would equal the null image of a
    // button without an icon; the check for null rules that out.
    const QImage expected = QIcon(path).pixmap(24).toImage();
    return !expected.isNull() && button->icon().pixmap(24).toImage() == expected;
}

TEST(ButtonBox, IconButtonsSitAtTheStartWithTheirIconAndKey)
{
    using Adder
        = QPushButton* (OVButtonBoxQt::*)(const std::string&, bool, const std::string&, QObject*);
    struct Case
    {
        Adder add;
        const char* icon;
        const char* key;
    };
    const Case cases[] = {
        { &OVButtonBoxQt::addAddButton, ":/LibGui/images/32/Add.png", "Ctrl+I" },
        { &OVButtonBoxQt::addEditButton, ":/LibGui/images/32/Edit.png", "Ctrl+E" },
        { &OVButtonBoxQt::addDeleteButton, ":/LibGui/images/32/Delete.png", "Del" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        OVButtonBoxQt bar;
        // Ok goes in first, so an icon button that shows up ahead of it was placed there by the
        // bar and not by the order of the calls.
        bar.addButton("Ok", "", "", OVButtonBoxQt::AtEnd, "", "", nullptr);
        // An action stands in for the receiver: its trigger() is a slot of both forms.
        QAction receiver("receiver", nullptr);
        QSignalSpy triggered(&receiver, &QAction::triggered);
        QPushButton* bySlot = (bar.*c.add)("Act on it.", true, SLOT(trigger()), &receiver);
        EXPECT_EQ(rowText(bar), "? | Ok");
        EXPECT_TRUE(bySlot->text().isEmpty());
        EXPECT_TRUE(showsIcon(bySlot, c.icon));
        EXPECT_EQ(bySlot->shortcut(), QKeySequence(c.key));
        // Key names can differ by platform, so the expected text is built from the native form.
        EXPECT_EQ(bySlot->toolTip().toStdString(),
            "Act on it.\n(" + QKeySequence(c.key).toString(QKeySequence::NativeText).toStdString()
                + ")");
        QTest::mousePress(bySlot, Qt::LeftButton);
        QTest::mouseRelease(bySlot, Qt::LeftButton);
        // A full press and release must run the slot once, not once for each half of the click.
        EXPECT_EQ(triggered.count(), 1);
    }
    // The callable form of the new adder builds the same button and connects it.
    OVButtonBoxQt bar;
    bar.addButton("Ok", "", "", OVButtonBoxQt::AtEnd, "", "", nullptr);
    QAction receiver("receiver", nullptr);
    QSignalSpy triggered(&receiver, &QAction::triggered);
    QPushButton* byCallable = bar.addAddButton("Add one.", false, &receiver, &QAction::trigger);
    EXPECT_EQ(rowText(bar), "? | Ok");
    EXPECT_TRUE(showsIcon(byCallable, ":/LibGui/images/32/Add.png"));
    EXPECT_EQ(byCallable->shortcut(), QKeySequence("Ctrl+I"));
    QTest::mousePress(byCallable, Qt::LeftButton);
    QTest::mouseRelease(byCallable, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST(ButtonBox, TouchBoxHiddenOnTheDesktop)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new OVButtonBoxQt(&window);
    auto* touch = new OVButtonBoxQt(&window);
    layout->addWidget(touch);
    layout->addWidget(bar);
    bar->setTouchBox(nullptr);
    // A child of a window that is not shown does not count as visible, so the window is shown
    // before visibility is tested. The null touch box set above must have hidden nothing.
    window.show();
    EXPECT_TRUE(touch->isVisible());
    bar->setTouchBox(touch);
    EXPECT_FALSE(touch->isVisible());
    EXPECT_TRUE(bar->isVisible());
}

TEST(ButtonBox, HideEmptyAndShowFullFollowTheActions)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new OVButtonBoxQt(&window);
    layout->addWidget(bar);
    QAction action("Run", &window);
    bar->addActionButton(&action, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtEnd);
    // The action's button is the only one here, and WhenDisabled::Hide takes it out of the row
    // when the action is disabled. The first updateButtons() below then finds the bar empty and
    // hides it; the second finds the button again, and ShowWhenFull brings the bar back.
    bar->setOptions(OVButtonBoxQt::HideWhenEmpty | OVButtonBoxQt::ShowWhenFull);
    window.show();
    action.setEnabled(false);
    bar->updateButtons();
    EXPECT_FALSE(bar->isVisible());
    action.setEnabled(true);
    bar->updateButtons();
    EXPECT_TRUE(bar->isVisible());
}

TEST(ButtonBox, NestedBoxButtonsMoveToThePartnerAndBack)
{
    // Bars placed by hand: a layout would not let the row get narrower than its buttons.
    QWidget window;
    auto* bar = new OVButtonBoxQt(&window);
    auto* partner = new OVButtonBoxQt(&window);
    partner->addButton("Alpha", "", "", OVButtonBoxQt::AtEnd, "", "", nullptr);
    partner->addButton("Beta", "", "", OVButtonBoxQt::AtEnd, "", "", nullptr);
    bar->addButton("Ok", "", "", OVButtonBoxQt::AtEnd, "", "", nullptr);
    // addBox returns a box inside the bar that can show the partner's buttons. They are in one
    // place at a time: nested while the bar has room, otherwise in the partner, which hides while
    // they are nested.
    OVButtonBoxQt* nested = bar->addBox(partner, OVButtonBoxQt::AtStart);
    partner->setGeometry(0, 50, 1200, 40);
    bar->setGeometry(0, 0, 1200, 40);
    window.resize(1200, 100);
    window.show();
    QApplication::processEvents();
    bar->updateButtons();
    EXPECT_GT(nested->shownItemCount(), 0);
    EXPECT_FALSE(partner->isVisible());
    // 200 pixels are too few for Ok and both partner buttons. The resize alone has to move them,
    // as updateButtons() is not called again.
    bar->resize(200, 40);
    QApplication::processEvents();
    EXPECT_EQ(nested->shownItemCount(), 0);
    EXPECT_TRUE(partner->isVisible());
    // Three items: Alpha, Beta and the spacer that came with the first AtEnd button.
    EXPECT_EQ(partner->shownItemCount(), 3);
    bar->resize(1200, 40);
    QApplication::processEvents();
    EXPECT_GT(nested->shownItemCount(), 0);
    EXPECT_FALSE(partner->isVisible());
}

TEST(Details, CloseAndOkCancelResults)
{
    OvTest::TempParams params;
    // Must be called before the dialog is run, because run() does not return until the dialog is
    // closed. The caption is captured by value since the inner function is used after press has
    // returned.
    const auto press = [](const char* caption) {
        answerModal([caption](QWidget* modal) {
            for (auto* button : modal->findChildren<QPushButton*>()) {
                if (button->text() == caption)
                    QTest::mousePress(button, Qt::LeftButton);
            }
        });
    };
    press("Close");
    EXPECT_EQ(OVDetailsQt::run("Merge", "<b>merged</b> 3 entries", false, nullptr), OVErrC_ok);
    press("Ok");
    EXPECT_EQ(OVDetailsQt::run("Merge", "text", true, nullptr), OVErrC_ok);
    press("Cancel");
    EXPECT_EQ(OVDetailsQt::run("Merge", "text", true, nullptr), OVErrC_okCancel);

    OVDetailsQt viewer("Dependency", "line one\nline two", false);
    EXPECT_EQ(viewer.windowTitle(), "Dependency");
    EXPECT_EQ(viewer.textField()->toPlainText(), "line one\nline two");
    const char* const marked = "<b>Merged</b> from plan<font color=white>.ovp\n- Tidy <img src=x>";
    // Tags, even one that would turn text white, must show up as typed, so the field has to take
    // the text as plain text. The temporary dialog lives until the end of the statement, long
    // enough to read its field.
    EXPECT_EQ(OVDetailsQt("Merge", marked, false).textField()->toPlainText().toStdString(), marked);
    auto* close = viewer.buttonBox()->findChild<QPushButton*>("buttonBox0");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close the dialog.\n(Esc)");
}

TEST(Details, EditorHandsBackEditedOrOriginalText)
{
    OvTest::TempParams params;
    // The text field outside a dialog only writes what it gets back.
    OVTextEditQt receiver;
    // The first run hands back an empty text, so the receiver starts with other text to prove that
    // the slot really wrote.
    receiver.setPlainText("untouched");
    const char* slot = SLOT(details_finished(std::string));
    answerModal([](QWidget* modal) {
        auto* field = modal->findChild<OVTextEditQt*>("detailsField");
        // The placeholder appears only with an empty start text: here it is "Notes", while the run
        // with "given" shows none although it passes the same argument.
        EXPECT_EQ(field->placeholderText(), "Notes");
        QTest::mousePress(modal->findChild<QPushButton*>("buttonBox0"), Qt::LeftButton);
    });
    EXPECT_EQ(OVDetailsEditQt::run("", "Notes", nullptr, slot, &receiver), OVErrC_ok);
    EXPECT_EQ(receiver.toPlainText(), "");

    answerModal([](QWidget* modal) {
        auto* field = modal->findChild<OVTextEditQt*>("detailsField");
        EXPECT_EQ(field->placeholderText(), "");
        EXPECT_FALSE(field->detailsWindow());
        field->setPlainText("changed");
        QTest::mousePress(modal->findChild<QPushButton*>("buttonBox2"), Qt::LeftButton);
    });
    OVDetailsEditQt::run("given", "Notes", nullptr, slot, &receiver);
    // The slot is called on Cancel too, with the text the dialog was given, so the edit to
    // "changed" is dropped.
    EXPECT_EQ(receiver.toPlainText(), "given");

    answerModal([](QWidget* modal) {
        modal->findChild<OVTextEditQt*>("detailsField")->setPlainText("edited");
        QTest::mousePress(modal->findChild<QPushButton*>("buttonBox0"), Qt::LeftButton);
    });
    OVDetailsEditQt::run("given", "", nullptr, slot, &receiver);
    EXPECT_EQ(receiver.toPlainText(), "edited");
}

} // namespace

// The choice list and the completion chooser answer exactly one text.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/dialogs/ovselectboxqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovcompleterqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// The order matters to the tests below: row 2, counted from 0, is "Journal".
const std::vector<std::string> entryTypes = { "Task", "Appointment", "Journal", "Person" };

// The click is a real mouse event on the list's viewport. The item is scrolled into view first,
// since visualItemRect() is measured in the viewport and a row outside it would put the click
// where nothing receives it.
void clickRow(OVTreeWidgetQt* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

TEST(SelectBox, OneClickOnAChoiceAnswersIt)
{
    OvTest::TempParams params;
    answerModal(
        [](QWidget* modal) { clickRow(static_cast<OVSelectBoxQt*>(modal)->selectList(), 2); });
    // Starts with a text that is no choice, so an answer that was never written could not pass for
    // one.
    std::string chosen = "before";
    EXPECT_EQ(OVSelectBoxQt::run("Choose the type", entryTypes, chosen, nullptr), OVErrC_ok);
    EXPECT_EQ(chosen, "Journal");
}

// Leaves the list without a choice in two ways, by Escape and by the Close button. Both must
// answer with the empty text and not stay silent.
TEST(SelectBox, CloseAnswersTheEmptyText)
{
    OvTest::TempParams params;
    OVSelectBoxQt box("", entryTypes, "", nullptr);
    box.setDeleteOnClose(false);
    // The box is not shown yet, so the label is asked whether it would be visible once the box is.
    // An empty title hides it, and the window falls back to "Dialog".
    EXPECT_FALSE(box.findChild<QLabel*>("titleLabel")->isVisibleTo(&box));
    EXPECT_EQ(box.windowTitle(), "Dialog");
    std::vector<std::string> answers;
    QObject::connect(&box, &OVSelectBoxQt::selected,
        [&answers](const std::string& text) { answers.push_back(text); });
    answerModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // The dialog itself reports the cancel, while run() below returns OVErrC_ok and tells of it
    // only through the empty text.
    EXPECT_EQ(execDialog(&box), OVErrC_okCancel);
    EXPECT_EQ(answers, (std::vector<std::string> { "" }));

    // run() builds its box itself, so the button can only be reached from the modal window, by its
    // caption.
    answerModal([](QWidget* modal) {
        for (auto* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Close")
                QTest::mousePress(button, Qt::LeftButton);
    });
    std::string chosen = "before";
    EXPECT_EQ(OVSelectBoxQt::run("Choose", entryTypes, chosen, nullptr), OVErrC_ok);
    EXPECT_EQ(chosen, "");
}

struct CompleterBoxTest : ::testing::Test
{
    OvTest::TempParams params;
    OVLineEditQt owner; // receives the answer as the line edit does
    OVCompleterQt completer;
    // The choices mix capitals and small letters, and two of them begin alike, so the tests can
    // tell matching without regard to case from exact matching.
    void SetUp() override { completer.setChoices({ "Alpha", "Beta", "alphabet" }); }
    std::vector<std::string> listed(OVCompleterBoxQt& box)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box.list()->topLevelItemCount(); ++i)
            texts.push_back(box.list()->topLevelItem(i)->text(0).toStdString());
        return texts;
    }
};

TEST_F(CompleterBoxTest, ListsTheChoicesHoldingTheText)
{
    OVCompleterBoxQt box("Find", "", completer, "", &owner);
    // An empty starting text becomes a single space in the field and lists nothing.
    EXPECT_EQ(box.textField()->text(), " ");
    EXPECT_TRUE(listed(box).empty());
    // "ALP" finds both "Alpha" and "alphabet", so case is ignored. "ta" finds only "Beta", where
    // it stands at the end, so a match need not be at the beginning.
    box.textField()->setText("ALP");
    EXPECT_EQ(listed(box), (std::vector<std::string> { "Alpha", "alphabet" }));
    box.textField()->setText("ta");
    EXPECT_EQ(listed(box), (std::vector<std::string> { "Beta" }));
}

TEST_F(CompleterBoxTest, AnswersTypedTextChoiceOrTheTextGiven)
{
    struct Case
    {
        const char* typed;
        const char* press; // "Ok", "Cancel" or a row number
        std::string expected;
    };
    // With nothing typed, Ok answers the space the field starts with. "zzz" matches no choice and
    // is answered as typed. "alp" lists "Alpha" and "alphabet", so row 1 is "alphabet". Cancel
    // drops the typed "zzz" and answers the text given at the start.
    for (const Case& c : { Case { nullptr, "Ok", " " }, Case { "zzz", "Ok", "zzz" },
             Case { "alp", "1", "alphabet" }, Case { "zzz", "Cancel", "given" } }) {
        OVCompleterBoxQt* box
            = new OVCompleterBoxQt("Find", c.typed ? "given" : "", completer, "", &owner);
        std::vector<std::string> answers;
        QObject::connect(box, &OVCompleterBoxQt::selected,
            [&answers](const std::string& text) { answers.push_back(text); });
        answerModal([&c](QWidget* modal) {
            auto* chooser = static_cast<OVCompleterBoxQt*>(modal);
            if (c.typed)
                chooser->textField()->setText(c.typed);
            // A digit means a row to click. The click answers by itself, so no button is pressed
            // after it.
            if (c.press[0] >= '0' && c.press[0] <= '9') {
                clickRow(chooser->list(), c.press[0] - '0');
                return;
            }
            for (auto* button : modal->findChildren<QPushButton*>())
                if (button->text() == c.press)
                    QTest::mousePress(button, Qt::LeftButton);
        });
        // Keeps the box alive after it closes, so that the delete at the end of the pass is the
        // only one.
        box->setDeleteOnClose(false);
        execDialog(box);
        // Compares the whole list, so a second answer for one click or press fails too.
        EXPECT_EQ(answers, (std::vector<std::string> { c.expected })) << c.press;
        delete box;
    }
}

} // namespace

// A run that no window shows asks nobody: every way the program asks answers at once, safely, and
// says what it would have asked on its stream.
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovunattendedquestionsqt.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using namespace Omvari;

namespace {

// Every question made while an OVUnattendedQuestionsQt is in place gets a fixed answer without a
// window, and its text goes to the stream given to that object. The first test runs one table
// through the prompter, askQuestion, the OVQuestionsQt calls and a modal dialog, then checks that
// the earlier interface is back. The second repeats one error through nested unattended objects
// and counts what the shared stream holds. Both depend on object lifetime: the interface changes
// on construction and returns when the scope ends.
class NamedDialog : public OVDialogQt
{
public:
    NamedDialog()
    {
        setWindowTitle("Current User");
        finishSetup();
    }
};

TEST(UnattendedQuestions, EveryWayOfAskingAnswersSafelyAtOnceAndSaysWhatItAsked)
{
    // Must exist before the unattended object: it is the interface to be put back, and a question
    // that slipped past would be found in its boxes.
    OvTest::BoxRecorder before;
    std::ostringstream said;
    const struct
    {
        const char* title;
        // Held as a function, since the table is built while the recorder is still the interface;
        // asking right away would go there.
        std::function<std::string()> ask;
        std::string answer;
    } cases[] = {
        { "Scripts in a received plan",
            [] {
                OVPrompterQt boxes(nullptr);
                // Default is a flag added to No, and the answer comes back as plain No without it.
                return std::to_string(boxes.prompt("Scripts in a received plan", "Run them?",
                    OVPrompter::Yes, OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice));
            },
            std::to_string(OVPrompter::No) },
        { "Partial Save",
            [] {
                // The answer is the whole button string, Escape and Shortcut parts included, not
                // just its label.
                return askQuestion(
                    "Partial Save", "Delete it?", msgBoxDelete, "Quit#Escape#Shortcut:q", nullptr);
            },
            "Quit#Escape#Shortcut:q" },
        { "Overwrite File",
            [] {
                return askQuestion(
                    "Overwrite File", "Sure?", msgBoxYes, msgBoxNo, msgBoxCancel, nullptr);
            },
            msgBoxCancel },
        { "Load File",
            [] {
                // The answer 0 is the index of "&Quit", the entry with RejectRole, not index 1,
                // which would open the locked file.
                return std::to_string(OVQuestionsQt::instance()->choose(nullptr,
                    QMessageBox::Question, "Load File", "Locked.",
                    { { "&Quit", QMessageBox::RejectRole },
                        { "Open Anyway", QMessageBox::AcceptRole } },
                    1, 0));
            },
            "0" },
        { "Open",
            [] {
                return OVQuestionsQt::instance()
                    ->openFileName(nullptr, "Open", "", "")
                    .toStdString();
            },
            "" },
        { "Template",
            [] {
                // Starts true so that "not given" proves the call cleared it; the item at index 1,
                // "b", is returned all the same.
                bool ok = true;
                const QString item = OVQuestionsQt::instance()->inputItem(
                    nullptr, "Template", "Which?", { "a", "b" }, 1, false, &ok);
                return (ok ? "given " : "not given ") + item.toStdString();
            },
            "not given b" },
        { "Current User",
            [] {
                NamedDialog dialog;
                return std::to_string(dialog.execWindow());
            },
            std::to_string(QDialog::Rejected) },
    };
    {
        const OVUnattendedQuestionsQt nobody(said);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.title);
            EXPECT_EQ(c.ask(), c.answer);
            // The colon and line break tie the match to a heading, so the word "Open" elsewhere in
            // the text does not count.
            EXPECT_NE(said.str().find(std::string(c.title) + ":\n"), std::string::npos)
                << said.str();
        }
    }
    EXPECT_TRUE(before.boxes.empty());
    // The interface of before is back.
    EXPECT_EQ(OVQuestionsQt::instance(), &before);
}

// An error passed up through the layers that opened a plan is shown by each, its details naming
// one place more each time: said once, with its first details; another error, or the same one
// after it, is said again.
TEST(UnattendedQuestions, AnErrorShownByEachLayerItPassesIsSaidOnce)
{
    std::ostringstream said;
    const OVUnattendedQuestionsQt nobody(said);
    // Only the details vary with where; title, text and buttons stay equal, which is what makes
    // two calls the same error.
    const auto showError = [](const std::string& text, const std::string& where) {
        return showMessageBox("Error", text, "\n\nLocation: " + where, msgBoxOk, msgBoxDetails, "",
            "", QIcon(), nullptr);
    };
    EXPECT_EQ(showError("notes.ovp is not a plan.", "open.cpp:1"), msgBoxDetails);
    {
        // The open, unattended within the unattended run, hands the error up.
        const OVUnattendedQuestionsQt open(said);
        EXPECT_EQ(showError("notes.ovp is not a plan.", "open.cpp:1, main.cpp:2"), msgBoxDetails);
    }
    EXPECT_EQ(showError("notes.ovp is not a plan.", "open.cpp:1, main.cpp:2"), msgBoxDetails);
    showError("missing.ovp was not found.", "open.cpp:1");
    showError("notes.ovp is not a plan.", "open.cpp:1");
    const std::string text = said.str();
    const auto count = [&text](const std::string& part) {
        std::size_t found = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++found;
        return found;
    };
    // Calls one and five say this text; two and three repeat the error just said, and four puts
    // another error in between.
    EXPECT_EQ(count("notes.ovp is not a plan."), 2u) << text;
    EXPECT_EQ(count("missing.ovp was not found."), 1u) << text;
    // The line break excludes "open.cpp:1, main.cpp:2", leaving the first, fourth and fifth calls.
    EXPECT_EQ(count("Location: open.cpp:1\n"), 3u) << text;
    EXPECT_EQ(count("main.cpp:2"), 0u) << text;
}

} // namespace

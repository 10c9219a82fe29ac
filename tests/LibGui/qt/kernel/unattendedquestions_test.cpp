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
    OvTest::BoxRecorder before;
    std::ostringstream said;
    const struct
    {
        const char* title;
        std::function<std::string()> ask;
        std::string answer;
    } cases[] = {
        { "Scripts in a received plan",
            [] {
                OVPrompterQt boxes(nullptr);
                return std::to_string(boxes.prompt("Scripts in a received plan", "Run them?",
                    OVPrompter::Yes, OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice));
            },
            std::to_string(OVPrompter::No) },
        { "Partial Save",
            [] {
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
            EXPECT_NE(said.str().find(std::string(c.title) + ":\n"), std::string::npos)
                << said.str();
        }
    }
    EXPECT_TRUE(before.boxes.empty());
    // The interface of before is back.
    EXPECT_EQ(OVQuestionsQt::instance(), &before);
}

} // namespace

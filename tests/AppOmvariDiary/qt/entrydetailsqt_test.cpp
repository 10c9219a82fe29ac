// Tests of the details panel: the page's forms, its links, the scroll, the rows, the strip and
// the note on commands held back.
#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/base/entrycommandqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/base/ovprompter.h"
#include "LibGui/qt/kernel/ovcommandlistqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/scripttestsupport.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <string>
#include <vector>

namespace {

using namespace Omvari;

class DetailsPanel : public ::testing::Test
{
protected:
    DetailsPanel()
    {
        first = add("Überprüfung der Pläne");
        second = add("Second");
        panel.resize(400, 300);
    }
    ~DetailsPanel() override
    {
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
    }

    DiaryEntry* add(const std::string& title)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        std::string details;
        for (int i = 0; i < 80; ++i)
            details += "Line " + std::to_string(i) + "\n";
        entry->getProps()->setDetails(details);
        return entry;
    }

    int show(const DiaryEntry* entry)
    {
        panel.setEntry(&plan, entry ? entry->getId() : -1);
        return panel.load();
    }

    std::string page() const { return panel.detailsField()->toPlainText().toStdString(); }
    bool pageHas(const std::string& text) const { return page().find(text) != std::string::npos; }
    QScrollBar* scroll() const { return panel.detailsField()->verticalScrollBar(); }

    void click(const char* link) { panel.anchor_clicked(QUrl(QString::fromUtf8(link))); }

    Diary plan;
    DiaryQtData data { true, nullptr };
    DiaryDisplay display { &plan };
    EntryDetailsQt panel;
    DiaryEntry* first = nullptr;
    DiaryEntry* second = nullptr;
};

TEST_F(DetailsPanel, NoEntryEmptiesThePageAndLeavesTheRows)
{
    panel.show();
    ASSERT_EQ(show(first), OVErrC_ok);
    EXPECT_TRUE(pageHas("Überprüfung der Pläne"));
    panel.open_toolbars();
    ASSERT_EQ(show(nullptr), OVErrC_ok);
    EXPECT_EQ(page(), "");
    EXPECT_TRUE(panel.getButtonBox(0)->isVisible());
    EXPECT_FALSE(panel.getButtonBox(1)->isHidden());
    EXPECT_EQ(panel.getButtonBox(3), nullptr);
}

// The page lays out what a reader takes in of a title: a 100,000-character one, a word or many,
// hands the view its head and its length, so that a display (each second while a session runs)
// costs what one of a short title costs.  What the view holds is counted, not timed.
TEST_F(DetailsPanel, ALongTitleHandsThePageItsHeadAndItsLength)
{
    std::string words;
    while (words.size() < 100000)
        words += "Quarterly report of the northern region ";
    words.resize(100000);
    panel.show();
    ASSERT_EQ(show(second), OVErrC_ok);
    const std::size_t shortPage = page().size();
    for (const std::string& title : { words, std::string(100000, 'W') }) {
        second->getProps()->setTitle(title);
        ASSERT_EQ(show(second), OVErrC_ok);
        EXPECT_LT(page().size(), shortPage + 2500);
        EXPECT_TRUE(pageHas(title.substr(0, 200)));
        EXPECT_TRUE(pageHas("\xe2\x80\xa6 (100000 characters)")) << page().substr(0, 300);
        EXPECT_LT(panel.detailsField()->document()->characterCount(), 2500 + int(shortPage));
    }
    OvTest::saveScreenshot(&panel, "details_long_word_title");
}

// The full page shows, beside the priority the planner orders by, the one the user gave and
// where the one shown came from, as the panel's manual says.
TEST_F(DetailsPanel, TheFullPageNamesTheOwnPriorityAndWhereTheShownOneCameFrom)
{
    second->getPriority()->setPriority(5);
    second->setCompletion(100, false);
    ASSERT_EQ(plan.recalculate(), OVErrC_ok);
    ASSERT_TRUE(second->isComplete());
    panel.show();
    ASSERT_EQ(show(second), OVErrC_ok);
    EXPECT_FALSE(pageHas("came from")) << "the brief page keeps to the priority";
    click("Show Details");
    EXPECT_TRUE(pageHas("Own priority: 5.0")) << page();
    EXPECT_TRUE(pageHas("Priority came from: Task marked as complete.")) << page();
    ASSERT_EQ(show(first), OVErrC_ok);
    EXPECT_TRUE(pageHas("Priority came from: Own task priority.")) << page();
}

TEST_F(DetailsPanel, FullFormSurvivesAnotherEntryAndTheScrollOnlyTheSameEntry)
{
    panel.show();
    ASSERT_EQ(show(first), OVErrC_ok);
    EXPECT_TRUE(pageHas("Show Details"));
    click("Show Details");
    EXPECT_TRUE(pageHas("Hide Details"));
    ASSERT_EQ(show(second), OVErrC_ok);
    EXPECT_TRUE(pageHas("Second"));
    EXPECT_TRUE(pageHas("Hide Details"));

    ASSERT_GT(scroll()->maximum(), 0);
    scroll()->setValue(scroll()->maximum() / 2);
    const int kept = scroll()->value();
    ASSERT_EQ(show(second), OVErrC_ok);
    EXPECT_EQ(scroll()->value(), kept);
    ASSERT_EQ(show(first), OVErrC_ok);
    EXPECT_EQ(scroll()->value(), 0);

    click("Hide Details");
    EXPECT_TRUE(pageHas("Show Details"));
    EXPECT_FALSE(panel.isShowingDetails());
}

TEST_F(DetailsPanel, LinksSelectNumbersOnly)
{
    ASSERT_EQ(show(first), OVErrC_ok);
    std::vector<OVIdList> selected;
    QObject::connect(&panel, &EntryDetailsQt::id_selected,
        [&](const OVIdList& ids) { selected.push_back(ids); });
    struct Case
    {
        const char* link;
        int emitted; // -2: nothing emitted
        bool reloads;
    };
    const std::vector<Case> cases = { { "42", 42, true }, { "-3", -2, true }, { "x", -2, false },
        { "", -2, false }, { "12abc", -2, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        selected.clear();
        panel.detailsField()->setPlainText("marker");
        click(c.link);
        if (c.emitted == -2) {
            EXPECT_TRUE(selected.empty());
        } else {
            ASSERT_EQ(selected.size(), 1u);
            const OVIdList& ids = selected.front();
            ASSERT_EQ(ids.count(), 1);
            EXPECT_EQ(ids.getFirstId(), c.emitted);
            EXPECT_EQ(ids.getFirstSeq(), -1);
            EXPECT_EQ(panel.entryId(), c.emitted);
        }
        EXPECT_EQ(page() != "marker", c.reloads);
    }
}

TEST_F(DetailsPanel, EscapePressesCloseAndTheHelpNamesItsPage)
{
    QSignalSpy closed(&panel, &EntryDetailsQt::close_details);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, OvTest::windowHangGuardMs));
    QTest::keyClick(panel.detailsField(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(panel.getManual(), "itemview.html");
    EXPECT_EQ(panel.getButtonBox(0)->manual(), "itemview.html");
}

TEST_F(DetailsPanel, GrowTogglesTheExtendedRowsAndItsIcon)
{
    const auto iconOf = [](const QIcon& icon) { return icon.pixmap(32).toImage(); };
    panel.show();
    // The second row lends its buttons to the first while they fit, so only
    // the first is sure to show.
    EXPECT_TRUE(panel.getButtonBox(1)->isHidden());
    EXPECT_TRUE(panel.getButtonBox(2)->isHidden());
    panel.growButton()->pressed();
    EXPECT_TRUE(panel.getButtonBox(1)->isVisible());
    EXPECT_EQ(iconOf(panel.growButton()->icon()), iconOf(QIcon(":/LibGui/images/32/Collapse.png")));
    panel.growButton()->pressed();
    EXPECT_TRUE(panel.getButtonBox(1)->isHidden());
    EXPECT_TRUE(panel.getButtonBox(2)->isHidden());
    EXPECT_EQ(iconOf(panel.growButton()->icon()), iconOf(QIcon(":/LibGui/images/32/Grow.png")));
}

TEST_F(DetailsPanel, CommandStripIsNeverShownAndSelectsNothing)
{
    QSignalSpy redisplay(&panel, &EntryDetailsQt::update_display_needed);
    panel.show();
    EXPECT_FALSE(panel.commands()->isVisible());
    for (const DiaryEntry* entry : { first, second, static_cast<DiaryEntry*>(nullptr), first }) {
        ASSERT_EQ(show(entry), OVErrC_ok);
        EXPECT_FALSE(panel.commands()->isVisible());
        EXPECT_EQ(panel.commands()->commandList()->topLevelItemCount(), 0);
        EXPECT_EQ(panel.selectedCommands().count(), 0);
    }
    EXPECT_EQ(panel.getCommandBox(), panel.commands()->buttonBox());
    // The strip's request reaches the window through the panel.
    panel.commands()->command_selected();
    EXPECT_EQ(redisplay.count(), 1);
}

// Answers every question alike: No, as Enter, Escape or closing the box does, unless told Yes.
class Answers : public OVPrompter
{
public:
    explicit Answers(int& asked, int answer = No)
        : m_asked(asked)
        , m_answer(answer)
    {
    }
    int prompt(const std::string&, const std::string&, int, int, int) override
    {
        ++m_asked;
        return m_answer;
    }
    int promptList(const std::string&, const OVQuestionText&, int, int, int) override
    {
        ++m_asked;
        return m_answer;
    }

private:
    int& m_asked;
    int m_answer;
};

// A plan with a file, so that the user's answer is kept for it.
class HeldBackNote : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(plan.openWritable(m_dir.filePath("plan.ovp").toStdString(), true, "", false,
                      false, false, "", true),
            OVErrC_ok);
        ASSERT_EQ(plan.createEntry(nullptr, std::string(), -1, &task), OVErrC_ok);
        task->setEntryType('T');
        task->getProps()->setTitle("Back up");
        ASSERT_EQ(task->getCommand()->setCommandsText("rsync -a notes /backup\ntrue"), OVErrC_ok);
        ASSERT_EQ(plan.createEntry(nullptr, std::string(), -1, &other), OVErrC_ok);
        other->setEntryType('T');
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);
        panel.resize(500, 400);
    }
    void TearDown() override
    {
        plan.close();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    int show(const DiaryEntry* entry)
    {
        panel.setEntry(&plan, entry->getId());
        return panel.load();
    }
    // Completes the task's commands as the window's Complete runs them, answering No.
    int completeAnsweringNo()
    {
        DiaryActionMgr mgr(&plan);
        OVIdList selected;
        selected.add(task->getId(), -1);
        DiaryActionParam param(selected, OVIdList(), -1, OVDateSlot(), new Answers(asked));
        param.setCompleting(true);
        return mgr.doAction("CommandRunAll", &param, "");
    }
    bool noteShown() const { return panel.heldBackNote()->isVisibleTo(&panel); }

    QTemporaryDir m_dir;
    OvTest::TempParams params;
    Diary plan;
    DiaryQtData data { true, nullptr };
    DiaryDisplay display { &plan };
    EntryDetailsQt panel;
    DiaryEntry* task = nullptr;
    DiaryEntry* other = nullptr;
    int asked = 0;
};

// After a No, the task's details say which commands did not run, why, and
// how to run them; the note's button asks the window to run them.
TEST_F(HeldBackNote, AfterANoTheDetailsNameTheCommandsThatDidNotRunAndHowToRunThem)
{
    ASSERT_EQ(show(task), OVErrC_ok);
    EXPECT_FALSE(noteShown());
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(completeAnsweringNo(), OVErrC_ok);
        ASSERT_EQ(show(task), OVErrC_ok);
        ASSERT_TRUE(noteShown());
        const std::string text = panel.heldBackText()->text().toStdString();
        for (const char* part : { "The 2 commands below have not run",
                 "you answered No when asked whether this plan's commands may run",
                 "To run them, press Run All Commands; you are asked again first." })
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        // The commands as the view draws them, a word a box.
        const std::vector<OVCommandListQt::Row> rows = panel.heldBackList()->rowsAt(480);
        ASSERT_EQ(rows.size(), 2u);
        std::vector<QString> first;
        for (const OVCommandListQt::Cell& word : rows[0].words)
            first.push_back(word.text);
        EXPECT_EQ(first, (std::vector<QString> { "rsync", "-a", "notes", "/backup" }));
        EXPECT_EQ(rows[1].words.size(), 1u);
        EXPECT_TRUE(panel.heldBackRunButton()->isVisibleTo(&panel));
    }
    // Asked the first time only; the second completion says so again without asking.
    EXPECT_EQ(asked, 1);
    QSignalSpy run(&panel, &EntryDetailsQt::run_commands_requested);
    panel.heldBackRunButton()->click();
    EXPECT_EQ(run.count(), 1);

    ASSERT_EQ(show(other), OVErrC_ok);
    EXPECT_FALSE(noteShown());
}

// After a Yes, the details tell each line that did not run why: one whose
// word ran out of time, and the automatic line after it, which it kept from
// running; neither was held back as not allowed.
TEST_F(HeldBackNote, AfterAYesTheDetailsSayWhyEachLineDidNotRun)
{
    const OvScriptTest::OpenBudget budget(100);
    ASSERT_EQ(task->getCommand()->setCommandsText(
                  "@AUTOSTART\nrun $=((function(){while(true){}})())\necho after"),
        OVErrC_ok);
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    DiaryActionMgr mgr(&plan);
    OVIdList selected;
    selected.add(task->getId(), -1);
    DiaryActionParam param(
        selected, OVIdList(), -1, OVDateSlot(), new Answers(asked, OVPrompter::Yes));
    ASSERT_EQ(mgr.doAction("StartSession", &param, ""), OVErrC_ok);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(show(task), OVErrC_ok);
    ASSERT_TRUE(noteShown());
    const std::string text = panel.heldBackText()->text().toStdString();
    for (const char* part :
        { "Command 1 has not run: it did not run when it was to run, as a word of it is "
          "computed by a script that ran out of time or memory before it gave its value.",
            "Command 2 has not run: it starts after a command of this task that did not run, and "
            "was not run." })
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_EQ(text.find("not allowed"), std::string::npos) << text;
    EXPECT_EQ(panel.heldBackList()->rowsAt(480).size(), 2u);
}

// A line in doubt that nobody was there to ask about, with the plan's commands allowed: the
// details say why it waits, and not that the user answered No or that the commands were not
// allowed.
TEST_F(HeldBackNote, ALineInDoubtThatNobodyWasAskedAboutSaysSo)
{
    CommandNote note;
    note.held = CommandNote::InDoubt;
    CommandNotes::record(plan.getCompleteFile(), task->getId(), "true", note);
    ASSERT_EQ(show(task), OVErrC_ok);
    ASSERT_TRUE(noteShown());
    const std::string text = panel.heldBackText()->text().toStdString();
    EXPECT_NE(text.find("has not run: it was held back when it was to run, as it may have run "
                        "already (the record of what ran names a run that cannot be told apart "
                        "from another command's, or was last kept with it about to start), and "
                        "nobody was there to ask."),
        std::string::npos)
        << text;
    for (const char* untrue : { "answered No", "not allowed" })
        EXPECT_EQ(text.find(untrue), std::string::npos) << untrue << " in " << text;
    OvTest::saveScreenshot(&panel, "details-line-in-doubt");
}

} // namespace

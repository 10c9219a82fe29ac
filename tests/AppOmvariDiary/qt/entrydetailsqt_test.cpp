// Tests of the details panel: the page's forms, its links, the scroll, the rows and the strip.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/base/entrycommandqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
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

} // namespace

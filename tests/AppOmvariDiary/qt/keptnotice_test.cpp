// What an open finds kept from an earlier version, told as the plan opens in the window: a box
// that asks nothing over a shown window, and nothing shown without one.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/qt/app/ovdesktopqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"
#include "tests/common/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStyle>

namespace {

using namespace Omvari;

class NoHooks : public DiaryFunctions
{
};

// The program's own prompter, installed for the test's length.
struct ShellPrompter
{
    ShellPrompter() { OVScriptPrompter::install(&prompter); }
    ~ShellPrompter() { OVScriptPrompter::install(nullptr); }
    OVScriptPrompterQt prompter;
};

// The boxes of that title among those asked.
std::vector<OvTest::AskedBox> titled(
    const std::vector<OvTest::AskedBox>& boxes, const std::string& title)
{
    std::vector<OvTest::AskedBox> out;
    for (const OvTest::AskedBox& box : boxes) {
        if (box.title == title)
            out.push_back(box);
    }
    return out;
}

QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

// A task due at GMT+14 DST, as a version whose zone list offered that zone wrote it, opened from
// the recent files: over the shown window, a box with the information icon and Ok alone names
// it; with the window hidden the open shows no box and goes on.
TEST(KeptNotice, OverAShownWindowItIsABoxThatAsksNothing)
{
    OvTest::TempParams params;
    OvTest::BoxRecorder boxes;
    ShellPrompter shell;
    NoHooks hooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    int files = 0;
    auto* window = OvMainTest::openPlanWindow<DiaryMainQt>(dir, files, params, &hooks, plan);
    DiaryEntry* entry = nullptr;
    ASSERT_EQ(
        plan->createEntry(nullptr, std::string(), plan->findObjectSpec("Default")->getId(), &entry),
        OVErrC_ok);
    entry->setEntryType('T');
    entry->getProps()->setTitle("Call Kiritimati");
    entry->getTime()->setDue(OVDate(2027, 0, 14, 14, 7, 0, 0, 100800));
    ASSERT_EQ(plan->commitTransaction("Plan"), OVErrC_ok);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    std::string text = OvTest::readFile(plan->getCompleteFile());
    const std::size_t at = text.find("02027100800");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "02027100801");
    std::vector<std::string> copies;
    for (const char* name : { "shown.ovp", "hidden.ovp" }) {
        copies.push_back(QDir(dir.path()).filePath(name).toStdString());
        OvTest::writeFile(copies.back(), text);
    }

    for (const bool shown : { true, false }) {
        SCOPED_TRACE(shown ? "window shown" : "window hidden");
        window->setVisible(shown);
        boxes.boxes.clear();
        QAction recent(QString::fromStdString(copies[shown ? 0 : 1]), nullptr);
        QObject::connect(&recent, &QAction::triggered, window, &DiaryMainQt::recent_selected);
        recent.trigger();
        ASSERT_EQ(plan->getCompleteFile(), copies[shown ? 0 : 1]);
        const auto told = titled(boxes.boxes, "Kept from an earlier version");
        if (!shown) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].specs, std::vector<std::string> { msgBoxOk });
        const QImage information
            = iconImage(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
        ASSERT_FALSE(information.isNull());
        EXPECT_EQ(iconImage(told[0].icon), information);
        EXPECT_NE(told[0].text.find("Call Kiritimati, Due Date \""), std::string::npos)
            << told[0].text;
        OVMessageBoxQt box(
            told[0].title, told[0].question, "", msgBoxOk, "", "", "", told[0].icon, window);
        OvTest::saveScreenshot(&box, "kept_notice");
    }
    DiaryMainQt::closeMainWindows();
    OvTest::dropPendingErrors();
}

} // namespace

// The project product: its hooks, and the program started as the user starts it.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariProject/main/projectfunctions.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Omvari;

TEST(ProjectFunctions, BaselineNamesAndTheFirstTenResources)
{
    ProjectFunctions hooks;
    EXPECT_EQ(hooks.getBaselineAction(false), "BaselineHours");
    EXPECT_EQ(hooks.getBaselineAction(true), "BaselineDate");
    for (int count : { 0, 3, 12 }) {
        SCOPED_TRACE(count);
        Diary plan;
        for (int i = 0; i < count; ++i) {
            auto* resource = new Resource();
            resource->setName("Person " + std::to_string(i));
            ASSERT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
        }
        OVPtrArray<Resource> listed(false);
        hooks.getResources(plan, listed);
        ASSERT_EQ(listed.count(), std::min(count, 10));
        for (int i = 0; i < listed.count(); ++i)
            EXPECT_EQ(listed[i], plan.getResourceAt(i));
    }
}

// The program in a home folder of its own, without a screen.
class ProgramRun : public ::testing::Test
{
protected:
    int run(const QStringList& arguments, int waitMs, const QString& waitForFile = QString())
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        program.setProcessEnvironment(env);
        program.start(OV_PROJECT_BINARY, arguments);
        if (!program.waitForStarted(5000))
            return -1000;
        if (!waitForFile.isEmpty()) {
            for (int waited = 0; waited < waitMs && !QFile::exists(waitForFile); waited += 100)
                QTest::qWait(100);
            found = QFile::exists(waitForFile);
            program.terminate();
        }
        program.waitForFinished(waitMs);
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    QString home(const QString& relative) const { return m_home.filePath(relative); }

    QTemporaryDir m_home;
    bool found = false;
};

TEST_F(ProgramRun, StartCreatesTheDefaultPlanWithAutosaveAndCompileOpensIt)
{
    const QString plan = home(".local/share/Omvari/OmvariProject/OmvariProject.ovp");
    run({}, 10000, plan);
    ASSERT_TRUE(found) << "the default plan appears within ten seconds";
    QFile settings(home(".config/OmvariProject.cfg"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("System=AutoSave=1"));

    // The plan opens again without a question and without a window.
    EXPECT_EQ(run({ "--compile", plan }, 20000), 0);
    EXPECT_EQ(run({ "--compile" }, 20000), 0);
}

} // namespace

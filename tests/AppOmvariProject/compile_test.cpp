// The program run to compile a plan (--compile), as a script or a build runs it: without a window,
// what the open says on its own goes to standard error and the program ends.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// How long a run goes on before it counts as hung: compiling takes seconds, and under a minute
// on a loaded machine; no wait ends earlier than the program's end.
constexpr int hangGuardMs = 15 * 60 * 1000;

// The sample plan the build puts beside the program.
QString samplePlan()
{
    return QFileInfo(OV_PROJECT_BINARY).dir().filePath("Sample.OmvariProject");
}

// The sample with its tasks' dues and its appointment's slot written in GMT+14 DST, as a version
// whose zone list offered that zone wrote them.
QByteArray sampleWithKeptZones()
{
    QFile file(samplePlan());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QString text = QString::fromUtf8(file.readAll());
    // A stored date is its seconds, minutes, hours, day and month (two digits each), its year
    // (five; 9999 for no date) and its zone's code.
    const QRegularExpression universal(
        R"(^(!(du|Jd)!\d{10}(?!09999)\d{5})000000$)", QRegularExpression::MultilineOption);
    text.replace(universal, R"(\1100801)");
    return text.toUtf8();
}

// What a compiling run gave: its exit code and standard error; a run that had to be stopped
// as hung (it waits for an answer) fails the test.
struct CompileRun
{
    bool ended = false;
    int code = -1;
    std::string err;
};

CompileRun compileIn(const QTemporaryDir& home, const QString& plan)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(OV_PROJECT_BINARY, { "--compile", plan });
    CompileRun run;
    if (!program.waitForStarted(hangGuardMs))
        return run;
    run.ended = program.waitForFinished(hangGuardMs);
    if (!run.ended) {
        program.kill();
        program.waitForFinished(hangGuardMs);
    }
    run.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.err = program.readAllStandardError().toStdString();
    return run;
}

TEST(CompileRun, WhatTheOpenSaysGoesToStandardErrorAndTheRunEnds)
{
    const struct
    {
        const char* name;
        bool keptInPlan; // the plan holds dates in a zone no clock shows
        const char* zone; // the Preferences' Time Zone, as its settings line holds it
        std::string said; // what standard error holds
    } cases[] = {
        { "a plan holding kept dates", true, nullptr, ", Due Date \"" },
        { "the sample under a kept zone", false, "99001",
            "Preferences, Time Zone \"GMT+13:45 DST\": GMT+13:45 DST is GMT+14:45" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString plan = home.filePath("plan.ovp");
        if (c.keptInPlan) {
            QFile out(plan);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_GT(out.write(sampleWithKeptZones()), 0);
        } else {
            ASSERT_TRUE(QFile::copy(samplePlan(), plan));
        }
        // A fresh home, where a window's first open would ask about auto-save.
        if (c.zone) {
            ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
            QFile settings(home.filePath(".config/OmvariProject.cfg"));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(QByteArray("System=DateTimezone=") + c.zone + "\n");
        }

        const CompileRun run = compileIn(home, plan);
        if (!run.ended) {
            ADD_FAILURE() << "the run has not ended after " << hangGuardMs / 60000
                          << " minutes: it waits for an answer";
            continue;
        }
        const std::string& err = run.err;
        EXPECT_EQ(run.code, 0) << err;
        EXPECT_NE(err.find("Kept from an earlier version:"), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
}

// Without a window the open asks nobody: a received plan whose task holds a command line takes
// the trust question's safe answer (nothing runs) and says it on standard error; a file that is
// not a plan ends the run non-zero with why, offering no repair and leaving the file as it was.
TEST(CompileRun, AnOpenWithoutAWindowAsksNothingAndAFileThatIsNoPlanFailsTheRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString ran = home.filePath("ran");
    QFile sample(samplePlan());
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(sample.readAll());
    // Written on another computer: this home has trusted nothing.
    const int task = text.indexOf("\n!et!T\n");
    ASSERT_GE(task, 0);
    text.insert(task + 7, "!cd!touch " + ran + "\n");
    const QString received = home.filePath("received.ovp");
    const QString noPlan = home.filePath("notes.ovp");
    for (const auto& [path, content] : { std::pair { received, text.toUtf8() },
             std::pair { noPlan, QByteArray("These are notes, not a plan.\n") } }) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(content), content.size());
    }

    const CompileRun opened = compileIn(home, received);
    ASSERT_TRUE(opened.ended) << "the run waits for an answer: " << opened.err;
    EXPECT_EQ(opened.code, 0) << opened.err;
    EXPECT_NE(opened.err.find("Scripts in a received plan:"), std::string::npos) << opened.err;
    EXPECT_NE(opened.err.find("answered \"No\""), std::string::npos) << opened.err;
    EXPECT_FALSE(QFile::exists(ran));

    const CompileRun failed = compileIn(home, noPlan);
    ASSERT_TRUE(failed.ended) << "the run waits for an answer: " << failed.err;
    EXPECT_GT(failed.code, 0) << failed.err;
    EXPECT_NE(failed.err.find("is not a database file"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find("Corrupt File"), std::string::npos) << failed.err;
    QFile kept(noPlan);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("These are notes, not a plan.\n"));
}

} // namespace

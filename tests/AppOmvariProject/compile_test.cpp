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

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(OV_PROJECT_BINARY, { "--compile", plan });
        ASSERT_TRUE(program.waitForStarted(hangGuardMs));
        if (!program.waitForFinished(hangGuardMs)) {
            program.kill();
            program.waitForFinished(hangGuardMs);
            ADD_FAILURE() << "the run has not ended after " << hangGuardMs / 60000
                          << " minutes: it waits for an answer";
            continue;
        }
        const std::string err = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << err;
        EXPECT_NE(err.find("Kept from an earlier version:"), std::string::npos) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
}

} // namespace

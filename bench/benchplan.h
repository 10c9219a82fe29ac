// The shared setup of the benchmarks over a written plan file: its file, its clock and the best
// time of each kind of run.
#pragma once

#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovdate.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

// The best processor time of each kind of run, in seconds.
inline std::map<std::string, double>& best()
{
    static std::map<std::string, double> times;
    return times;
}

inline void note(const std::string& what, double seconds)
{
    auto found = best().find(what);
    if (found == best().end() || seconds < found->second)
        best()[what] = seconds;
}

// The plan file of a workload of tasks, written once for every benchmark of the run; empty when
// it could not be written.
inline const std::string& planFile(int tasks)
{
    static QTemporaryDir dir;
    static std::map<int, std::string> files;
    const auto found = files.find(tasks);
    if (found != files.end())
        return found->second;
    const std::string made
        = Omvari::joinPath(dir.path().toStdString(), "plan" + std::to_string(tasks) + ".ovp");
    const auto workload = ScheduleWorkload::makeWorkload(tasks, tasks / 1000);
    return files[tasks]
        = Omvari::isError(ScheduleWorkload::savePlan(workload, made)) ? std::string() : made;
}

// Opens plan on the plan file of a workload of tasks as the user opens it, with no backups to
// write; false, with the benchmark told why, where the file or the open failed.
inline bool openPlanOf(benchmark::State& state, Omvari::Diary& plan, int tasks)
{
    const std::string& file = planFile(tasks);
    if (file.empty()) {
        state.SkipWithError("plan");
        return false;
    }
    if (Omvari::isError(plan.openWritable(file, false, "", true, false, false, "", true))) {
        state.SkipWithError("open");
        return false;
    }
    plan.setBackupCount(0);
    return true;
}

// The time zone and the clock fixed, and plans opened as projects, so that every run reads alike.
inline void setUpPlanRun()
{
    setenv("TZ", "UTC0", 1);
    tzset();
    Omvari::OVClock::setFixed(Omvari::OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    Omvari::Diary::setProject(true);
}

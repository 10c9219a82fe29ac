// DiaryActionMgr's private record, shared by the files of the action manager.
#pragma once

#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/plancommands.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

struct DiaryActionMgr::Impl
{
    Diary* m_diary = nullptr; // the plan the actions read and change; not owned
    std::string m_caption; // undo caption of the running action; empty: nothing to commit
    // The action that is running, for the questions it asks.
    std::string m_action;
    // The running script's name while an action runs for it, else empty.
    std::string m_outerTransaction;
    // The plan's change count when the running action began.
    int m_changesBefore = 0;
    // Whether the commands of the plan file m_commandsFile, running what
    // m_commandsDigest tells, may run: -1 not asked yet, 0 no, 1 yes.
    int m_commandsAllowed = -1;
    std::string m_commandsFile;
    std::string m_commandsDigest;
    // The process-wide change count at which m_commandsDigest was last known
    // to tell what the commands run, as the plan's kept lines computed them;
    // another count: read them again.
    int m_commandsCheckedAt = -1;
    // The running action runs commands at the user's own request ("Run
    // Command", "Run All Commands" from the window): a No given before asks again.
    bool m_byHand = false;
    // The running action asked the commands question already.
    bool m_askedInAction = false;
    // The lines the user wrote here for the plan file m_writtenFile, as the
    // setting held them at m_writtenGeneration, so that running many lines
    // reads the setting once.
    std::set<std::string> m_written;
    std::string m_writtenFile;
    std::uint64_t m_writtenGeneration = UINT64_MAX;
    // The command line whose program runProgram starts, while it does.
    RunningCommand m_running;
    // The lines that the running action held back, by entry id, noted at its end at once.
    std::map<int, std::vector<CommandNotes::NotedLine>> m_heldBack;
    // How many doAction calls are running: an entry action run outside one notes what it held back.
    int m_actionDepth = 0;
    // What the running action runs now, by entry: the lines the commands question marks.
    DiaryActionMgr::RunsNow m_runsNow;
    // m_runsNow was gathered over the selection before the walk; the ids of
    // the entries that took theirs.
    bool m_gathered = false;
    std::set<int> m_runsNowTaken;
    // The lines of m_runsNow, by entry id and index, that the running action
    // has reached, run or not: a question asked again within the action
    // marks only the lines still to run.
    std::set<std::pair<int, int>> m_reached;
    // The failures to start a program met by the running action, told at its end.
    std::vector<std::string> m_notStarted;
    // The entries that a run of their own last line completed (an auto-end line), by id.
    std::set<int> m_completedByLine;
    // The entries with runs recorded since their record of what ran was last kept in place, by
    // id: kept all at once as the action ends, and before it asks the user anything.
    std::set<int> m_unkeptRuns;
    // The run texts of the lines the files hold as about to run, by entry id, since the record
    // of what ran was last kept in place in the running action: one of them starts without
    // another write.
    std::map<int, std::set<std::string>> m_aboutToRun;
};

// Notes, when atEnd, what the lines held back, in one write of the plan's notes for all entries.
struct HeldBackNoted
{
    std::map<int, std::vector<CommandNotes::NotedLine>>& lines;
    const Diary& plan;
    bool atEnd;
    ~HeldBackNoted();
};

// Whether action is one of names, compared exactly.
bool isOneOf(const std::string& action, std::initializer_list<const char*> names);

} // namespace Omvari

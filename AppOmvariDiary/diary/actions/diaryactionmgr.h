// DiaryActionMgr: the planner's named actions: whether they can run, and running each as one undo
// step.
#pragma once

#include "LibGui/base/ovactionmgr.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

class Diary;
class DiaryActionParam;
class DiaryEntry;
class OVPrompter;
struct OVCommandRow;
struct PlanCommand;

// Every menu command and every script's OVGuiCall passes through here.  The
// plan-level work is done here; dialogs, views, the clipboard and files are
// the window's, reached through doViewAction, and programs are started only
// through runProgram.  The changes of one action are committed once, under
// the action's caption, so that one Undo takes back the whole action.
class DiaryActionMgr : public OVActionMgr
{
public:
    explicit DiaryActionMgr(Diary* diary);
    ~DiaryActionMgr() override;
    DiaryActionMgr(const DiaryActionMgr&) = delete;
    DiaryActionMgr& operator=(const DiaryActionMgr&) = delete;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // param must be a DiaryActionParam; id 0 or more checks that entry alone.
    // Changes nothing in the plan.
    bool isAvailable(
        const std::string& action, int id, OVActionParam* param, std::string& reason) override;

    // Builds a fresh record, lets the window fill it, adds the texts and the
    // id, and runs the action.  A record the window leaves without a
    // prompter asks through the caller's prompter instead.
    int doNamedAction(OVPrompter* prompter, const std::string& outerTransaction, int id,
        const std::string& action, const std::string& s1, const std::string& s2,
        const std::string& s3, const std::string& s4) override;

    // Runs the action for the record as one undo step; a non-empty
    // outerTransaction leaves the commit to the caller.
    virtual int doAction(
        const std::string& action, OVActionParam* param, const std::string& outerTransaction);

    // The window's side of an action; this class does nothing.
    virtual int doViewAction(const std::string& action, OVActionParam* param, int entryId,
        int sequence, bool isLast, bool& stop);
    // Fills a fresh record from the window; this class does nothing.
    virtual void fillParam(DiaryActionParam& param);
    // The window's runner: starts program with the arguments as they are,
    // never through a shell.  This class starts nothing.  An error, raised,
    // says that the program did not start: its line is noted as not run,
    // the run goes on, and the action ends with that error.
    virtual int runProgram(const std::string& program, const std::vector<std::string>& arguments);

    // Commits the plan's open transaction under the pending caption, unless
    // there is none or the caller keeps its own unit of work open.
    int commitAction(const std::string& outerTransaction);

    // One action on one selected pair; the caption it sets is committed by doAction.
    int doEntryAction(const std::string& action, DiaryActionParam& param, int entryId, int sequence,
        OVPrompter* prompter, bool isLast, bool& stop);
    // Runs the unbroken run of automatic-start commands that follows the
    // commands already run, each once, up to the first that cannot run.
    int doEntryStep(DiaryEntry& entry, DiaryActionParam& param, bool isLast, bool& stop);

    // A command line as a program and its arguments: the line is split first
    // (blanks separate, double or single quotes group, a backslash in double
    // quotes keeps the next character), then expand is applied to each word,
    // so that an expanded value always stays one argument.
    static std::vector<std::string> splitCommandLine(
        const std::string& line, const std::function<void(std::string&)>& expand);

    Diary* getDiary() const;
    const std::string& getCaption() const;

    // While runProgram starts the program of an entry's command line: the
    // entry's id and the line as written, so that the window can name the
    // command when its program fails; entryId -1 otherwise.
    struct RunningCommand
    {
        int entryId = -1;
        std::string written;
        int settledAt = 0; // the line's settled failed runs in the plan once this run stands
        std::string words; // the words it runs, as a note keeps them (CommandNotes::wordsKey)
    };
    const RunningCommand& runningCommand() const;
    // Whether a line that the last action ran completed entryId (a last line marked to complete
    // its task): a repeating task has moved on to its next occurrence already, and completing it
    // again would pass over an occurrence.
    bool completedByLine(int entryId) const;

    // The lines of an entry that an action runs now, by index among the
    // entry's commands, decided once before any of them runs: the question
    // marks the lines of run as running now and no other, and the action
    // starts those, in that order.
    struct CommandsNow
    {
        std::vector<int> run; // the lines that run now, in the order they run
        std::vector<int> cannotRun; // asked to run, but a word of each cannot be computed
        // Automatic lines after one that cannot run, which do not run now.
        std::vector<int> blocked;
        // Each line starts after the one before it has run (a chain of
        // automatic lines): one that does not run stops those after it.
        bool chain = false;
    };
    // What each entry of an action runs now, by entry id, in selection order.
    using RunsNow = std::vector<std::pair<int, CommandsNow>>;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    int dispatch(const std::string& action, DiaryActionParam& param, OVPrompter& prompter);
    int failAction(const std::string& action, int status, const std::string& outerTransaction);
    int deleteSteps(DiaryActionParam& param, OVPrompter& prompter);
    int completeSessionSteps(DiaryActionParam& param, OVPrompter& prompter);
    int stopSessionSteps(DiaryActionParam& param);
    void linkSteps(const DiaryActionParam& param);
    int walkSelection(const std::string& action, DiaryActionParam& param);
    // "Postpone" or "PostponeDay": a text that names no date for one of the
    // selected items is a user error that says why, before any item moves.
    int checkPostpone(const std::string& action, const DiaryActionParam& param) const;
    // "Complete": a selected repeat whose rules give no occurrence after now is a user error
    // that names it, before any item changes.
    int checkComplete(const DiaryActionParam& param) const;
    // One doEntryAction call as its handler sees it.
    struct EntryActionCall;
    using EntryActionHandler = int (*)(EntryActionCall& call);
    // The handler of an entry action; null for an action that does nothing to an entry.
    static EntryActionHandler findEntryAction(const std::string& action);
    // What Run Command on the line first (-1: none, as Start Session) runs now:
    // the line, then the unbroken run of automatic lines after those already
    // run, up to the first that cannot run.
    static CommandsNow chainNow(DiaryEntry& entry, int first);
    // What Run All Commands runs now: every line not run yet, and each that
    // ran and whose program failed, but for those that cannot run.
    static CommandsNow allNow(const std::string& file, DiaryEntry& entry);
    // What action ("CommandRun", "CommandRunAll", "StartSession") runs now of entry.
    CommandsNow runsNowOf(
        const std::string& action, const DiaryActionParam& param, DiaryEntry& entry);
    // Before the walk of an action that runs commands over its selection:
    // what every selected entry runs now, decided before any line runs, so
    // that the commands question shows all of them.
    int gatherRunsNow(const std::string& action, const DiaryActionParam& param);
    // What the action runs now of entry: as gathered for the walk, once an
    // entry; outside a walk computed now, and the only lines the question
    // marks.
    CommandsNow takeRunsNow(
        const std::string& action, const DiaryActionParam& param, DiaryEntry& entry);
    // Runs the lines of now, each when the plan's commands may run, and notes
    // each line that did not run with why.  The record of what ran is kept
    // where no Undo takes it back (keepRunsInPlace) once the action's walk is
    // over, and before any question.
    int runCommandsNow(DiaryEntry& entry, const CommandsNow& now, OVPrompter* prompter);
    // Keeps the record of what ran of every entry the action ran lines of
    // since the last keeping in place, in one write for all of them
    // (EntryCommand::keepRecordsInPlace): before the step that ends the
    // action, before a question that waits on the user, and at the end of an
    // entry action run outside one.
    int keepRunsInPlace();
    // Before the program of a line of entry, run text runText, starts: keeps
    // in the plan's files each line the action still runs as about to run,
    // in one write for all of them (EntryCommand::keepAboutToRunInPlace),
    // unless the files hold that line so already.  A write the disk refuses
    // is an error that says why and what to do: no program starts then.
    int keepAboutToRun(DiaryEntry& entry, const std::string& runText);
    // The error of a record of the lines about to run that the files refused, for the one the
    // write raised.
    int refuseToStart();
    // Runs the command line at index of the entry, as written, when the
    // plan's commands may run; ran tells whether it did.
    int runCommandLine(
        DiaryEntry& entry, int index, const std::string& written, OVPrompter* prompter, bool& ran);
    // Notes the line at index of the entry, as written, as not run for why, at the action's end.
    void noteNotRun(DiaryEntry& entry, int index, const std::string& written, int why);
    // Notes written, a line of entry running words (CommandNotes::wordsKey),
    // as not run because its program did not start, with the pending error
    // of runProgram, which it takes for the end of the run.
    void noteNotStarted(DiaryEntry& entry, const std::string& written, const std::string& words);
    // The failures to start a program that the run met, as one error; ok when none.
    int reportNotStarted();
    // Whether written, the command line at index of entry, may run: a line
    // the user wrote in the entry editor here may; for the others asks once
    // per plan and what they run, and remembers, naming the lines that the
    // action runs now over its selection and the plan's other command lines
    // that the user did not write here.  A No holds until the user runs commands by
    // hand, which asks again.  line: the line as the question showed it, or
    // would show it, each word computed once: what it runs when it may, and
    // what a note on it held back keeps.  why: when it may not run, why
    // (CommandNote::Held).
    bool allowsCommands(OVPrompter* prompter, DiaryEntry& entry, int index,
        const std::string& written, PlanCommand& line, int& why);
    // While a script runs the action, asks the user before it reaches a file
    // or a program (what, and the command when it is one, shown as its own
    // row of words); a No is an error that fails the script's call.
    int confirmFromScript(OVPrompter& prompter, const std::string& action, const std::string& what,
        const OVCommandRow* command = nullptr);
};

} // namespace Omvari

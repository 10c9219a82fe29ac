// PlanCommand and KeptCommands: a plan's command lines as computed, kept beside the plan.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Omvari {

// A command line of the plan, as written and as it would run.
struct PlanCommand
{
    int entryId = 0;
    int index = 0; // among the entry's commands
    bool executed = false; // run or skipped already, when the line was read
    std::string entryShown; // the entry as a line of the question names it
    std::string written;
    // The program and its arguments as they run: values expanded and "$=("
    // parts evaluated, once.  What the question shows and what a Yes runs
    // are these words, never computed again in between.
    std::vector<std::string> words;
    // A "$=(" part of the line needs a script and the plan's scripts may not
    // run, or (ranOut) its evaluation ran out of time or memory: words hold
    // it as written, and the line cannot run.
    bool cannotRun = false;
    bool ranOut = false;
};

// A plan's command lines as computed for one state of the plan, kept, as
// what the question, the details and the entry editor show and a Yes runs.
// They stand while the process-wide change count and the plan's leave to
// run scripts stand: the count moves with every change of any object (a
// value or title a word reads, the line itself), with a commit and with the
// reload of an undo or redo, which gives the objects back the counts they
// had, so that no count of the plan's own would tell.  A "$=(" part reads
// nothing else but the clock and random numbers: one that does is computed
// again only when the plan changes, so that the words shown are the ones
// that run, and an answer given for them holds until then.
struct KeptCommands
{
    bool valid = false; // the fields below stand for changeCount and scriptsRun
    int changeCount = 0; // the process-wide change count before the lines were computed
    bool scriptsRun = false; // whether the plan's scripts might run then
    std::map<int, std::vector<PlanCommand>> ofEntry; // the lines computed so far, by entry id
    bool complete = false; // all holds every line of the plan
    std::vector<PlanCommand> all; // by entry id and in line order
};

} // namespace Omvari

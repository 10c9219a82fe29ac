// PlanCommand and KeptCommands: a plan's command lines as computed, kept beside the plan.
#pragma once

#include "LibDatabase/db/object/ovdbscriptcache.h"

#include <map>
#include <memory>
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

// The results of a plan's "$=(" parts, by the text each evaluates once the
// values of its line are filled in: a part runs on a plain engine and reads
// nothing but that text, the clock and random numbers, so a change of the
// plan that leaves the text as it was (another task, an undo or redo of
// another step, a recalculation) evaluates nothing again; only filling in
// the values, which needs no engine, is done again.  A part that reads the
// clock or a random number thus keeps its value until its text changes, as
// the words kept for one state of the plan keep theirs.  Results stand for
// one leave to run scripts: another one forgets them all.  What the latest
// gathering of all the plan's lines did not use is dropped at its end, and a
// bound keeps the memo small between gatherings.
class KeptExpressions : public OVDBScriptCache
{
public:
    KeptExpressions();
    ~KeptExpressions() override;
    KeptExpressions(KeptExpressions&& other);
    KeptExpressions& operator=(KeptExpressions&& other);

    std::string evaluate(const std::string& expression, int slot) override;
    // Forgets every result unless they were made with the same leave to run scripts.
    void keepFor(bool scriptsRun);
    // The words of another state of the plan are computed from now on.
    void beginState();
    // All the plan's lines were gathered for the state: what its words did
    // not use, the lines computed before the gathering included, is dropped.
    void endGathering();
    // Results given so far that ran out of time or memory, kept ones included:
    // a caller that reads it before and after learns whether its words hold one.
    long long ranOutGiven() const;
    // The texts kept.
    std::size_t size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// A plan's command lines as computed for one state of the plan, kept, as
// what the question, the details and the entry editor show and a Yes runs.
// They stand while the process-wide change count and the plan's leave to
// run scripts stand: the count moves with every change of any object (a
// value or title a word reads, the line itself), with a commit and with the
// reload of an undo or redo, which gives the objects back the counts they
// had, so that no count of the plan's own would tell.  Their "$=(" parts
// are evaluated again only when the text they evaluate changes
// (KeptExpressions): one that reads the clock or a random number keeps its
// value until then, so that the words shown are the ones that run, and an
// answer given for them holds.
struct KeptCommands
{
    bool valid = false; // the fields below stand for changeCount and scriptsRun
    int changeCount = 0; // the process-wide change count before the lines were computed
    bool scriptsRun = false; // whether the plan's scripts might run then
    std::map<int, std::vector<PlanCommand>> ofEntry; // the lines computed so far, by entry id
    bool complete = false; // all holds every line of the plan
    std::vector<PlanCommand> all; // by entry id and in line order
    // Outlives the fields above: what a word evaluates is kept across changes of the plan.
    KeptExpressions expressions;
};

} // namespace Omvari

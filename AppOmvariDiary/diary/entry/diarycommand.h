// DiaryCommand: one command of an entry after parsing, with its run state and markers.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

namespace Omvari {

// A parsed command line of an entry.  Which commands have run is kept as
// their texts, so a command is recognised only while its expanded text stays
// the same.
class DiaryCommand
{
public:
    // executed: whether command is among the commands run or skipped.
    DiaryCommand(std::string command, bool executed, bool autoStart, bool autoEnd);
    DiaryCommand(const DiaryCommand&) = default;
    DiaryCommand& operator=(const DiaryCommand&) = default;
    virtual ~DiaryCommand();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    const std::string& getCommand() const { return m_command; }
    bool isExecuted() const { return m_executed; }
    bool isAutoStart() const { return m_autoStart; }
    bool isAutoEnd() const { return m_autoEnd; }
    // The command has run or was skipped.
    void markExecuted() { m_executed = true; }

    // Expands the variable references of one command text in place.
    using Expander = std::function<void(std::string&)>;

    // The commands of a ";"-separated command text, in order.  A piece
    // beginning with "@" is a marker: "@AUTOSTART" and "@AUTOEND" switch
    // their flag on, "@WORD=n" sets it to n != 0, anything else is ignored;
    // a flag holds for every later command until a marker changes it.
    // expand may be empty (no expansion).
    static std::vector<DiaryCommand> parse(
        const std::string& commands, const std::string& executedCommands, const Expander& expand);
    // The same, executed holding the runs of the executed commands.
    using ExecutedSet = std::unordered_set<std::string>;
    static std::vector<DiaryCommand> parse(
        const std::string& commands, const ExecutedSet& executed, const Expander& expand);

    // The record of the commands run or skipped names each run by its whole
    // expanded text, which a value may give any character: no text can split
    // a run, join two or make it name another line, and a run appended to any
    // record (damaged, received, extended by a version that knows only the
    // plain form) reads back as itself, after the runs the record held.
    //
    // Plain form, as records always were: each run followed by ";", read by
    // parting the record at every ";".  It is written while no run holds a
    // ";" or ends in "\" and the first run is not "\<".
    //
    // Marked form, written otherwise: "\<;", then each run with "\\" for each
    // "\" and "\:" for each ";" it holds, followed by ";", then "\>;".  The
    // mark stands at the start, where a version that knows only the plain
    // form never writes, and no run holds a raw ";": such a version parts no
    // run; it reads each run without "\" or ";" as itself, one with them as
    // its escaped text (and the marks as runs "\<" and "\>"), and appends
    // after "\>;".  What follows "\>;" is read as one run, up to its last
    // ";": that version appends each run with a ";" after it, and as a run
    // may hold ";" itself, where two of its runs part cannot be told.
    //
    // Escaped form, written before the marked one once a run held ";": each
    // run with "\" before each "\" and ";" it holds, followed by ";", then one
    // "\".  It is read as that, what follows its closing "\" as one run.
    //
    // What follows the last whole run of a form (a fragment, a damaged
    // escape) is no run.  A record that its runs do not write back as it
    // stands is written whole from them before a run is added.
    // The runs of executedCommands, in the order recorded.
    static std::vector<std::string> executedRuns(const std::string& executedCommands);
    // The runs of executedCommands, each looked up at once however many there are.
    static ExecutedSet executedSet(const std::string& executedCommands);
    // The record of runs, in their order.
    static std::string executedRecord(const std::vector<std::string>& runs);
    // Whether executedCommands is the record of its runs as executedRecord writes it.
    static bool isWholeRecord(const std::string& executedCommands);
    // Records command as run after those of executedCommands, whatever the record holds.
    static void appendExecuted(std::string& executedCommands, const std::string& command);
    // The same for a record known to be whole (isWholeRecord); costs what command costs.
    static void appendToWholeRecord(std::string& executedCommands, const std::string& command);

    // Whether text is one of the runs of executedCommands.
    static bool isInExecuted(const std::string& text, const std::string& executedCommands);

private:
    std::string m_command; // the text after trimming and variable expansion
    bool m_executed = false; // the text is one of the runs of the executed commands
    bool m_autoStart = false; // runs by itself once the command before it has run
    bool m_autoEnd = false; // as the last command, running it completes the entry
};

} // namespace Omvari

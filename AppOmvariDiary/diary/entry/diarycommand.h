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
    // a run or make it name another line.  While no run holds a ";", each run
    // is followed by ";", as records always were.  Once one does, each run is
    // written with a "\" before every "\" and ";" it holds and followed by
    // ";", and one "\" closes the record.  A record of the first form is
    // empty or ends in ";", one of the second ends in "\": which form a
    // record is in never depends on what its runs hold, so that a record
    // written before reads as it did.
    // The runs of executedCommands, in the order recorded.
    static std::vector<std::string> executedRuns(const std::string& executedCommands);
    // The runs of executedCommands, each looked up at once however many there are.
    static ExecutedSet executedSet(const std::string& executedCommands);
    // The record of runs, in their order.
    static std::string executedRecord(const std::vector<std::string>& runs);
    // Records command as run after those of executedCommands.
    static void appendExecuted(std::string& executedCommands, const std::string& command);

    // Whether text is one of the runs of executedCommands.
    static bool isInExecuted(const std::string& text, const std::string& executedCommands);

private:
    std::string m_command; // the text after trimming and variable expansion
    bool m_executed = false; // the text is one of the runs of the executed commands
    bool m_autoStart = false; // runs by itself once the command before it has run
    bool m_autoEnd = false; // as the last command, running it completes the entry
};

} // namespace Omvari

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
    // The same, executed holding the ";"-separated pieces of the executed commands.
    using ExecutedSet = std::unordered_set<std::string>;
    static std::vector<DiaryCommand> parse(
        const std::string& commands, const ExecutedSet& executed, const Expander& expand);
    // The ";"-separated pieces of executedCommands, each looked up at once
    // however many there are.
    static ExecutedSet executedSet(const std::string& executedCommands);

    // Whether text equals one of the ";"-separated pieces of executedCommands.
    static bool isInExecuted(const std::string& text, const std::string& executedCommands);

private:
    std::string m_command; // the text after trimming and variable expansion
    bool m_executed = false; // the text is among the executed commands
    bool m_autoStart = false; // runs by itself once the command before it has run
    bool m_autoEnd = false; // as the last command, running it completes the entry
};

} // namespace Omvari

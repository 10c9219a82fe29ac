// DiaryCommand: one command of an entry after parsing, with its run state and markers.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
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
    // The record may name a run of the command that cannot be told apart
    // from another's (readRecord), or names the command's whole text, by which
    // runs were recorded before their words were kept apart and which another
    // line's words may give too: it counts as not run, and is asked about
    // again before it runs.
    bool isDoubtful() const { return m_doubtful; }
    // Doubtful because the record was kept with the command about to start,
    // and its run was never recorded after (the program ended meanwhile):
    // its program may have started.
    bool mayHaveStarted() const { return m_mayHaveStarted; }
    // The command has run or was skipped.
    void markExecuted()
    {
        m_executed = true;
        m_doubtful = false;
        m_mayHaveStarted = false;
    }

    // Expands the variable references of one command text in place.
    using Expander = std::function<void(std::string&)>;

    // The commands of a ";"-separated command text, in order.  A piece
    // beginning with "@" is a marker: "@AUTOSTART" and "@AUTOEND" switch
    // their flag on, "@WORD=n" sets it to n != 0, anything else is ignored;
    // a flag holds for every later command until a marker changes it.
    // expand may be empty (no expansion); each command's text is its run
    // text (runText).
    static std::vector<DiaryCommand> parse(
        const std::string& commands, const std::string& executedCommands, const Expander& expand);
    // The same, executed holding the runs of the executed commands and
    // doubts, when given, what the record may name but cannot tell apart.
    using ExecutedSet = std::unordered_set<std::string>;
    class Doubts;
    static std::vector<DiaryCommand> parse(const std::string& commands, const ExecutedSet& executed,
        const Expander& expand, const Doubts* doubts = nullptr);

    // A command line as a program and its arguments: the line is split first
    // (blanks separate, double or single quotes group, a backslash in double
    // quotes keeps the next character), then expand, when given, is applied
    // to each word, so that an expanded value always stays one argument.
    static std::vector<std::string> splitWords(const std::string& line, const Expander& expand);
    // The text a run of line is recorded by and its parsed command holds:
    // the line expanded whole, as runs always were recorded, where that
    // splits into the words the line runs; otherwise the words written so
    // that they split back into themselves (a word holding a blank or a
    // quote in double quotes).  So two lines' texts are the same only when
    // they run the same words.
    static std::string runText(const std::string& line, const Expander& expand);

    // The record of the commands run or skipped names each run by its run
    // text, which a value may give any character: no text can split a run,
    // join two or make it name another line.  Its forms are told apart by
    // marks that only their writer puts.
    //
    // Plain form, as records always were: each run followed by ";", read by
    // parting the record at every ";".  It is written while no run holds a
    // ";" or ends in "\" and the first run is not "\<", so that the version
    // before, which reads a record passing for the escaped form as that, reads
    // it as meant.
    //
    // Marked form, written otherwise and kept once a record has it: "\<;",
    // then each run with "\\" for each "\" and "\:" for each ";" it holds,
    // followed by ";", then "\>;".  A record is of it only where it begins
    // with "\<;" and its runs reach the closing "\>" whole, as its writers
    // (this version and the one before) always leave them.  After "\>;",
    // "\?;" begins a record that held doubt when it was rebuilt: it is read
    // for what it holds in doubt only, as its runs are those before the mark.
    // Where "\!;" follows that mark, the lines then about to run come next,
    // each written as the escaped form writes a run (below), followed by
    // ";", then "\>;"; what follows is the record held for its doubt
    // (recordAboutToRun).  Each such line may have run: the record was kept
    // so before its program started, and replaced once its run was recorded.
    //
    // Escaped form, written two versions ago once a run held ";": each run
    // with "\" before each "\" and ";" it holds, followed by ";", then one
    // "\".  A record is of it only where it ends in that "\", as no plain
    // record does, its escapes are whole and a run holds ";".
    //
    // A version that knows only the plain form appends after either form each
    // run followed by ";", though a run may hold ";" itself: one run so
    // appended reads as itself, but where two or more follow, which of them a
    // run joins cannot be told.  And a plain record with a run ending in "\"
    // and a later one beginning with it reads as the escaped form followed by
    // such appends too.  What cannot be told apart counts as run for no line:
    // a run counts only where every reading of the record holds it, and the
    // rest is doubtful (RecordReading).  A run cut short after the last
    // whole run of any form counts for no line either.  A record that its
    // runs do not write back as it stands is written whole from them before a
    // run is added, marked where it was; where it holds doubt, it is written
    // in the marked form and the part that holds the doubt follows the
    // closing mark as it stands, after "\?;" where it is not already there:
    // a doubt lasts until the line is asked about.
    //
    // A record is read in one pass, in time and memory linear in its length,
    // whatever its shape: what it holds in doubt is kept by its position in
    // the record, never copied.
    struct RecordReading
    {
        // A text of the record read, by where it stands in the record.
        struct Piece
        {
            std::size_t from = 0;
            std::size_t size = 0;
            // It stands in the escaped form: "\" before each "\" and ";" of the text.
            bool escaped = false;
        };
        std::vector<std::string> runs; // those the record names beyond doubt, in order
        std::vector<Piece> doubtful; // what it may name, but cannot tell apart
        // The lines about to run when the record was kept ("\!;"): each may have run.
        std::vector<Piece> started;
        // Also in doubt: each text from one of joinedFrom to joinedTo, which
        // all end at the record's last ";" (runs that older versions appended
        // after each place where the escaped form may close, joined).
        std::vector<std::size_t> joinedFrom;
        std::size_t joinedTo = 0;
        bool marked = false; // the record is of the marked form
        // Where the part of a marked record that holds its doubt begins (right
        // after the closing "\>"), kept as it stands when the record is
        // rebuilt; npos where the record has none such.
        std::size_t keptFrom = std::string::npos;
        // Where the record a marked one holds for its doubt after "\?;" begins
        // (after the lines about to run, if any); npos where it has none.
        std::size_t heldFrom = std::string::npos;
        std::size_t copiedBytes = 0; // of the record, into runs: at most its length

        // What the reading keeps: at most four for each ";" of the record, and four.
        std::size_t keptPieces() const
        {
            return runs.size() + doubtful.size() + started.size() + joinedFrom.size();
        }
        // Whether the reading holds anything in doubt.
        bool holdsDoubt() const
        {
            return !doubtful.empty() || !started.empty() || !joinedFrom.empty();
        }
        // Every text in doubt, copied: for a look at a small record.
        std::vector<std::string> doubtfulTexts(const std::string& record) const;
    };
    static RecordReading readRecord(const std::string& executedCommands);
    // The texts a reading of record holds in doubt, each looked up at once;
    // record must outlive it.
    class Doubts
    {
    public:
        Doubts(const std::string& record, const RecordReading& reading);
        ~Doubts();
        bool holds(const std::string& text) const;
        // Whether text is one of the lines about to run when the record was kept.
        bool started(const std::string& text) const;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
    // The runs of executedCommands, in the order recorded.
    static std::vector<std::string> executedRuns(const std::string& executedCommands);
    // The runs of executedCommands, each looked up at once however many there are.
    static ExecutedSet executedSet(const std::string& executedCommands);
    // The record of runs, in their order; of the marked form where marked.
    static std::string executedRecord(const std::vector<std::string>& runs, bool marked = false);
    // The record of runs written in place of executedCommands: marked where it was.
    static std::string rewrittenRecord(
        const std::string& executedCommands, const std::vector<std::string>& runs);
    // The record of reading's runs written in place of executedCommands, read
    // as reading: what it holds in doubt stays in doubt.
    static std::string rebuiltRecord(
        const std::string& executedCommands, const RecordReading& reading);
    // The record of executedCommands as it is kept before the programs of
    // texts (run texts) start: its runs, each of texts as about to run, then
    // what it held in doubt.  Read, each of texts is in doubt until a run of
    // it is recorded, so that a crash before the record of their runs is kept
    // asks about each instead of running it again.  executedCommands itself
    // where texts is empty.
    static std::string recordAboutToRun(
        const std::string& executedCommands, const std::vector<std::string>& texts);
    // Whether executedCommands is the record of its runs as rewrittenRecord writes it.
    static bool isWholeRecord(const std::string& executedCommands);
    // Records command as run after those of executedCommands, whatever the record holds.
    static void appendExecuted(std::string& executedCommands, const std::string& command);
    // The same for a record known to be whole (isWholeRecord); costs what command costs.
    static void appendToWholeRecord(std::string& executedCommands, const std::string& command);

    // Whether text is one of the runs of executedCommands.
    static bool isInExecuted(const std::string& text, const std::string& executedCommands);

private:
    std::string m_command; // the line trimmed, as its run is recorded (runText)
    bool m_executed = false; // the text is one of the runs of the executed commands
    bool m_doubtful = false; // not executed, but the record may name a run of it
    bool m_mayHaveStarted = false; // doubtful, as the record kept it about to run
    bool m_autoStart = false; // runs by itself once the command before it has run
    bool m_autoEnd = false; // as the last command, running it completes the entry
};

} // namespace Omvari

// DiaryCommand: parsing of an entry's command text and the run state of each command.
#include "AppOmvariDiary/diary/entry/diarycommand.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Omvari {

namespace {

const char* const autoStartWord = "AUTOSTART";
const char* const autoEndWord = "AUTOEND";

// The leading integer of text as the C library reads it; 0 when there is none.
long leadingNumber(const std::string& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

// Applies one marker piece (it begins with "@") to the two flags.
void applyMarker(const std::string& piece, bool& autoStart, bool& autoEnd)
{
    const std::string::size_type equals = piece.find('=');
    if (equals != std::string::npos) {
        const std::string word = piece.substr(1, equals - 1);
        const bool on = leadingNumber(piece.substr(equals + 1)) != 0;
        if (word == autoStartWord)
            autoStart = on;
        else if (word == autoEndWord)
            autoEnd = on;
        return;
    }
    const std::string::size_type blank = piece.find(' ');
    const std::string word = piece.substr(1, blank == std::string::npos ? blank : blank - 1);
    if (word == autoStartWord)
        autoStart = true;
    else if (word == autoEndWord)
        autoEnd = true;
}

} // namespace

DiaryCommand::DiaryCommand(std::string command, bool executed, bool autoStart, bool autoEnd)
    : m_command(std::move(command))
    , m_executed(executed)
    , m_autoStart(autoStart)
    , m_autoEnd(autoEnd)
{
}

DiaryCommand::~DiaryCommand() = default;

std::ostream& DiaryCommand::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryCommand", os, indent);
    OV_DUMP(d, m_command);
    OV_DUMP(d, m_executed);
    OV_DUMP(d, m_autoStart);
    OV_DUMP(d, m_autoEnd);
    return os;
}

namespace {

constexpr char runEnd = ';'; // follows each run
constexpr char escape = '\\'; // begins a mark, or stands for a character of a run
const std::string openMark = "\\<;"; // begins a record of the marked form
const std::string closeMark = "\\>;"; // ends its runs
constexpr char escapedRunEnd = ':'; // after the escape, a ";" of a run
constexpr char closing = '>'; // after the escape, the closing mark

bool startsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

// Whether run, followed by ";", reads back as itself in a record of the plain
// form, here and to the version before, which reads a record passing for the
// escaped form as that: it parts at no ";", and no "\" before the ";" after
// it makes the record pass for the escaped form.
bool isPlainRun(const std::string& run)
{
    return run.find(runEnd) == std::string::npos && (run.empty() || run.back() != escape);
}

// Whether runs, as the plain form writes them, read back as themselves: the
// text also must not begin with the marked form's mark.
bool writesPlain(const std::vector<std::string>& runs)
{
    return std::all_of(runs.begin(), runs.end(), isPlainRun)
        && (runs.empty() || runs.front() + runEnd != openMark);
}

void appendMarked(std::string& record, const std::string& run)
{
    for (const char c : run) {
        if (c == escape)
            record += { escape, escape };
        else if (c == runEnd)
            record += { escape, escapedRunEnd };
        else
            record += c;
    }
    record += runEnd;
}

using Reading = DiaryCommand::RecordReading;
using Piece = Reading::Piece;

const std::string heldMark = "\\?;"; // after the closing mark, begins a record that held doubt
const std::string aboutMark = "\\!;"; // after heldMark, begins the lines about to run

// The text piece stands for, into buffer where it stands escaped.
std::string_view textOf(std::string_view record, const Piece& piece, std::string& buffer)
{
    const std::string_view raw = record.substr(piece.from, piece.size);
    if (!piece.escaped)
        return raw;
    buffer.clear();
    for (std::size_t i = 0; i < raw.size(); ++i)
        buffer += raw[i] == escape && i + 1 < raw.size() ? raw[++i] : raw[i];
    return buffer;
}

// Whether piece stands for text, read where it stands.
bool standsFor(std::string_view record, const Piece& piece, std::string_view text)
{
    const std::string_view raw = record.substr(piece.from, piece.size);
    if (!piece.escaped)
        return raw == text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < raw.size(); ++i, ++at) {
        const char c = raw[i] == escape && i + 1 < raw.size() ? raw[++i] : raw[i];
        if (at == text.size() || text[at] != c)
            return false;
    }
    return at == text.size();
}

// Pieces of a record by the text they stand for, each text once, with the tag
// it was first added with: a look-up costs what its text costs.
class PieceIndex
{
public:
    explicit PieceIndex(std::string_view record)
        : m_record(record)
    {
    }
    void add(const Piece& piece, std::size_t tag)
    {
        std::string buffer;
        const std::string_view text = textOf(m_record, piece, buffer);
        if (!find(text))
            m_byHash.emplace(std::hash<std::string_view> {}(text), Entry { piece, tag });
    }
    const std::size_t* find(std::string_view text) const
    {
        const auto found = m_byHash.equal_range(std::hash<std::string_view> {}(text));
        for (auto at = found.first; at != found.second; ++at) {
            if (standsFor(m_record, at->second.piece, text))
                return &at->second.tag;
        }
        return nullptr;
    }

private:
    struct Entry
    {
        Piece piece;
        std::size_t tag;
    };
    std::string_view m_record;
    std::unordered_multimap<std::size_t, Entry> m_byHash;
};

// Reads a record, or the part of it from a place on, into a reading, keeping
// each run it copies and each piece in doubt by its place in the whole record.
class RecordReader
{
public:
    RecordReader(std::string_view record, Reading& reading, bool keepRuns)
        : m_record(record)
        , m_reading(reading)
        , m_keepRuns(keepRuns)
    {
    }
    // Reads the record from begin on; held: a "\?;" part after a marked
    // record's close is read for its doubt.
    void read(std::size_t begin, bool held);

private:
    // Where the escaped form written two versions ago may close, with what an
    // older version appended after it: the count of its runs before, and where
    // the appended text begins.
    struct Closing
    {
        std::size_t runs;
        std::size_t from;
    };
    // The record read as the escaped form from begin on.
    struct EscapedScan
    {
        std::vector<Piece> runs; // as far as the form held
        std::vector<Closing> closings;
        bool whole = false; // the record is of that form, ending in its closing
    };

    // A run read beyond doubt, where it stands in the record.
    void keepRun(const Piece& piece)
    {
        if (!m_keepRuns)
            return;
        std::string buffer;
        keepDecoded(std::string(textOf(m_record, piece, buffer)));
    }
    void keepRun(std::size_t from, std::size_t size) { keepRun(Piece { from, size, false }); }
    // A run of the marked form, decoded.
    void keepDecoded(std::string run)
    {
        if (!m_keepRuns)
            return;
        m_reading.copiedBytes += run.size();
        m_reading.runs.push_back(std::move(run));
    }
    void doubt(std::size_t from, std::size_t size, bool escaped = false)
    {
        m_reading.doubtful.push_back({ from, size, escaped });
    }
    void doubtFragment(std::size_t from)
    {
        if (from < m_record.size())
            doubt(from, m_record.size() - from);
    }
    // Adds what a reading of the marked form holds.
    void keep(Reading&& marked)
    {
        if (m_reading.runs.empty())
            m_reading.runs.swap(marked.runs);
        for (std::string& run : marked.runs)
            m_reading.runs.push_back(std::move(run));
        m_reading.doubtful.insert(
            m_reading.doubtful.end(), marked.doubtful.begin(), marked.doubtful.end());
        m_reading.started.insert(
            m_reading.started.end(), marked.started.begin(), marked.started.end());
        m_reading.joinedFrom.insert(
            m_reading.joinedFrom.end(), marked.joinedFrom.begin(), marked.joinedFrom.end());
        m_reading.joinedTo = marked.joinedTo;
        m_reading.copiedBytes += marked.copiedBytes;
        m_reading.keptFrom = marked.keptFrom;
        m_reading.heldFrom = marked.heldFrom;
        m_reading.marked = true;
    }
    // Calls each(at, end) for each piece from from on that a ";" ends at end.
    template <typename Each> void forEachPiece(std::size_t from, const Each& each) const
    {
        for (std::size_t end = m_record.find(runEnd, from); end != std::string_view::npos;
             from = end + 1, end = m_record.find(runEnd, from))
            each(from, end);
    }
    bool readMarked(std::size_t begin, bool held);
    void readHeld(std::size_t begin);
    bool readAboutToRun(std::size_t begin, std::size_t& next);
    void readAppended(std::size_t from);
    EscapedScan scanEscaped(std::size_t begin) const;
    void readPlain(std::size_t begin, EscapedScan&& escaped);

    std::string_view m_record;
    Reading& m_reading;
    // Runs are kept; else only what is in doubt, as the runs of a record kept
    // for its doubt are those of the record it follows.
    bool m_keepRuns;
};

void RecordReader::read(std::size_t begin, bool held)
{
    if (m_record.compare(begin, openMark.size(), openMark) == 0) {
        // Read apart, as what it reads before its runs fail to reach the close is dropped.
        Reading marked;
        if (RecordReader(m_record, marked, m_keepRuns).readMarked(begin, held)) {
            keep(std::move(marked));
            return;
        }
    }
    EscapedScan escaped = scanEscaped(begin);
    if (!escaped.whole) {
        readPlain(begin, std::move(escaped));
        return;
    }
    m_reading.runs.reserve(m_reading.runs.size() + escaped.runs.size());
    for (const Piece& run : escaped.runs)
        keepRun(run);
}

// What a version knowing only the plain form appended after a form's last run,
// from from on: each run followed by ";", though a run may hold ";" itself.  One
// piece is one run; where there are more, which of them a run joins cannot be
// told, and each piece, and all of them joined, is doubtful.
void RecordReader::readAppended(std::size_t from)
{
    const std::size_t last = m_record.rfind(runEnd);
    if (last == std::string_view::npos || last < from) {
        doubtFragment(from);
        return;
    }
    doubtFragment(last + 1);
    const std::size_t first = m_record.find(runEnd, from);
    if (first == last) {
        keepRun(from, last - from);
        return;
    }
    doubt(from, last - from);
    forEachPiece(from, [this](std::size_t at, std::size_t end) { doubt(at, end - at); });
}

// The runs of a record that begins at begin with openMark, then what a
// version knowing only the plain form appended after its closing mark, or,
// where held, the doubt of a record kept after it; false when its runs do not
// reach the closing mark whole, as its writer leaves them.
bool RecordReader::readMarked(std::size_t begin, bool held)
{
    std::string run;
    for (std::size_t i = begin + openMark.size(); i < m_record.size(); ++i) {
        const char c = m_record[i];
        if (c == runEnd) {
            keepDecoded(std::move(run));
            run.clear();
            continue;
        }
        if (c != escape) {
            run += c;
            continue;
        }
        const char next = i + 1 < m_record.size() ? m_record[i + 1] : '\0';
        if (next == closing && run.empty()) {
            const std::size_t after = i + 2;
            const std::size_t tail
                = after < m_record.size() && m_record[after] == runEnd ? after + 1 : after;
            const std::size_t runs = m_reading.runs.size();
            if (held && tail != after && m_record.compare(tail, heldMark.size(), heldMark) == 0) {
                readHeld(tail + heldMark.size());
            } else {
                readAppended(tail);
            }
            if (m_reading.runs.size() == runs)
                m_reading.keptFrom = after;
            return true;
        }
        if (next != escape && next != escapedRunEnd)
            return false;
        run += next == escape ? escape : runEnd;
        ++i;
    }
    return false;
}

// What a record kept after a marked one's "\?;" holds in doubt, from begin
// on: the lines about to run when it was kept, where it begins with
// aboutMark and they are whole, then the record held for its doubt after
// them; else a record held for its doubt, as rebuiltRecord keeps it.  That
// record's own "\?;" is none: nothing nests deeper.
void RecordReader::readHeld(std::size_t begin)
{
    std::size_t next = begin;
    if (m_record.compare(begin, aboutMark.size(), aboutMark) == 0)
        readAboutToRun(begin + aboutMark.size(), next);
    m_reading.heldFrom = next;
    RecordReader(m_record, m_reading, false).read(next, false);
}

// The lines about to run from begin on, each escaped as the escaped form's
// runs are and followed by ";", up to "\>;": kept as started, and next set
// after that closing, where they reach it whole; else nothing is kept.
bool RecordReader::readAboutToRun(std::size_t begin, std::size_t& next)
{
    std::vector<Piece> lines;
    std::size_t start = begin;
    bool escaped = false;
    for (std::size_t i = begin; i < m_record.size(); ++i) {
        const char c = m_record[i];
        if (c == runEnd) {
            lines.push_back({ start, i - start, escaped });
            start = i + 1;
            escaped = false;
            continue;
        }
        if (c != escape)
            continue;
        const char after = i + 1 < m_record.size() ? m_record[i + 1] : '\0';
        if (after == closing && i == start) {
            if (m_record.compare(i, closeMark.size(), closeMark) != 0)
                return false;
            m_reading.started.insert(m_reading.started.end(), lines.begin(), lines.end());
            next = i + closeMark.size();
            return true;
        }
        if (after != escape && after != runEnd)
            return false;
        escaped = true;
        ++i;
    }
    return false;
}

// The record read as the escaped form: each run with "\" before each "\" and
// ";" it holds, followed by ";", then one "\" that closes it.  Its writer
// wrote it only once a run held ";", and closed it after a whole run, the
// record's last character until an older version appended after it.  Whole
// where the record is that form, ending in its closing (what follows its last
// whole run is none); otherwise closings holds each "\" after a whole run, a
// run holding ";" among those before, at which it may close before older
// appends.
RecordReader::EscapedScan RecordReader::scanEscaped(std::size_t begin) const
{
    EscapedScan scan;
    std::size_t start = begin;
    bool runStart = true;
    bool runEscaped = false; // the run being read holds an escape
    bool runHoldsEnd = false; // the run being read holds a ";"
    bool heldRunEnd = false; // a whole run before holds a ";"
    for (std::size_t i = begin; i < m_record.size(); ++i) {
        const char c = m_record[i];
        if (c == runEnd) {
            heldRunEnd = heldRunEnd || runHoldsEnd;
            scan.runs.push_back({ start, i - start, runEscaped });
            start = i + 1;
            runStart = true;
            runEscaped = runHoldsEnd = false;
            continue;
        }
        if (c != escape) {
            runStart = false;
            continue;
        }
        // The record's last "\" closes it, after a fragment of a run too (none).
        if (heldRunEnd && i + 1 == m_record.size()) {
            scan.whole = true;
            return scan;
        }
        if (runStart && heldRunEnd)
            scan.closings.push_back({ scan.runs.size(), i + 1 });
        const char next = i + 1 < m_record.size() ? m_record[i + 1] : '\0';
        if (next != escape && next != runEnd)
            return scan;
        runHoldsEnd = runHoldsEnd || next == runEnd;
        runEscaped = true;
        runStart = false;
        ++i;
    }
    return scan;
}

// A record of the plain form, or of the escaped form followed by what an older
// version appended: a plain record whose run ends in "\" and another begins
// with one reads as either.  A run counts only where every reading holds it;
// what one reading holds and another does not is doubtful.
//
// Each closing is a reading: the escaped runs before it, then what was
// appended after it, which holds one run only where one ";" follows the
// closing.  At most one closing is so followed, the one after the record's
// last ";" but one, so that a piece is in every reading where it is among the
// escaped runs before the first closing, or it is the one run appended after
// that closing and among the escaped runs before the next.
void RecordReader::readPlain(std::size_t begin, EscapedScan&& escaped)
{
    const std::size_t last = m_record.rfind(runEnd);
    const bool anyEnd = last != std::string_view::npos && last >= begin;
    doubtFragment(anyEnd ? last + 1 : begin);
    if (!anyEnd)
        return;
    const std::vector<Closing>& closings = escaped.closings;
    if (closings.empty()) {
        forEachPiece(begin, [this](std::size_t at, std::size_t end) { keepRun(at, end - at); });
        return;
    }
    const std::size_t beforeNext = closings.size() > 1 ? closings[1].runs : escaped.runs.size();
    PieceIndex before(m_record);
    for (std::size_t k = 0; k < std::min(beforeNext, escaped.runs.size()); ++k)
        before.add(escaped.runs[k], k);
    const Closing& firstClosing = closings.front();
    const std::size_t firstEnd = m_record.find(runEnd, firstClosing.from);
    const bool oneAppended = firstEnd == last;
    PieceIndex certain(m_record);
    forEachPiece(begin, [&](std::size_t at, std::size_t end) {
        const std::string_view piece = m_record.substr(at, end - at);
        const std::size_t* found = before.find(piece);
        const std::size_t first = found ? *found : escaped.runs.size();
        const bool inEvery = first < firstClosing.runs
            || (oneAppended && (closings.size() == 1 || first < closings[1].runs)
                && piece == m_record.substr(firstClosing.from, firstEnd - firstClosing.from));
        if (inEvery) {
            keepRun(at, end - at);
            certain.add({ at, end - at }, 0);
        } else {
            doubt(at, end - at);
        }
    });
    // What every reading holds is no doubt, also where a reading holds it twice.
    const auto doubtUnlessCertain = [&](const Piece& piece) {
        std::string buffer;
        if (!certain.find(textOf(m_record, piece, buffer)))
            m_reading.doubtful.push_back(piece);
    };
    for (const Piece& run : escaped.runs)
        doubtUnlessCertain(run);
    // What each closing's appends hold: the run it begins with, the pieces
    // after, all of them joined where there are more, and a fragment.
    for (const Closing& each : closings) {
        const std::size_t end = m_record.find(runEnd, each.from);
        if (end == std::string_view::npos) {
            doubtFragment(each.from);
            continue;
        }
        doubtUnlessCertain({ each.from, end - each.from });
        if (end != last)
            m_reading.joinedFrom.push_back(each.from);
    }
    m_reading.joinedTo = last;
}

} // namespace

std::vector<std::string> DiaryCommand::RecordReading::doubtfulTexts(const std::string& record) const
{
    std::vector<std::string> texts;
    std::string buffer;
    for (const Piece& piece : doubtful)
        texts.emplace_back(textOf(record, piece, buffer));
    for (const Piece& piece : started)
        texts.emplace_back(textOf(record, piece, buffer));
    for (const std::size_t from : joinedFrom)
        texts.push_back(record.substr(from, joinedTo - from));
    return texts;
}

DiaryCommand::RecordReading DiaryCommand::readRecord(const std::string& executedCommands)
{
    RecordReading reading;
    RecordReader(executedCommands, reading, true).read(0, true);
    return reading;
}

struct DiaryCommand::Doubts::Impl
{
    Impl(const std::string& record)
        : m_record(record)
        , m_pieces(record)
        , m_started(record)
    {
    }
    const std::string& m_record;
    PieceIndex m_pieces;
    PieceIndex m_started; // the lines about to run when the record was kept
    std::unordered_set<std::size_t> m_joinedFrom;
    std::size_t m_joinedTo = 0;
};

DiaryCommand::Doubts::Doubts(const std::string& record, const RecordReading& reading)
    : impl(std::make_unique<Impl>(record))
{
    for (const Piece& piece : reading.doubtful)
        impl->m_pieces.add(piece, 0);
    for (const Piece& piece : reading.started)
        impl->m_started.add(piece, 0);
    impl->m_joinedFrom.insert(reading.joinedFrom.begin(), reading.joinedFrom.end());
    impl->m_joinedTo = reading.joinedTo;
}

DiaryCommand::Doubts::~Doubts() = default;

bool DiaryCommand::Doubts::started(const std::string& text) const
{
    return impl->m_started.find(text) != nullptr;
}

bool DiaryCommand::Doubts::holds(const std::string& text) const
{
    if (impl->m_pieces.find(text) || started(text))
        return true;
    // Joined texts all end at one place: only the one as long as text can be it.
    const std::size_t to = impl->m_joinedTo;
    return text.size() <= to && impl->m_joinedFrom.count(to - text.size()) != 0
        && impl->m_record.compare(to - text.size(), text.size(), text) == 0;
}

std::vector<std::string> DiaryCommand::executedRuns(const std::string& executedCommands)
{
    return readRecord(executedCommands).runs;
}

std::string DiaryCommand::executedRecord(const std::vector<std::string>& runs, bool marked)
{
    std::string record;
    if (!marked && writesPlain(runs)) {
        for (const std::string& run : runs)
            record += run + runEnd;
        return record;
    }
    record = openMark;
    for (const std::string& run : runs)
        appendMarked(record, run);
    return record + closeMark;
}

std::string DiaryCommand::rewrittenRecord(
    const std::string& executedCommands, const std::vector<std::string>& runs)
{
    return executedRecord(runs, startsWith(executedCommands, openMark));
}

std::string DiaryCommand::rebuiltRecord(
    const std::string& executedCommands, const RecordReading& reading)
{
    if (!reading.holdsDoubt())
        return rewrittenRecord(executedCommands, reading.runs);
    std::string record = executedRecord(reading.runs, true);
    // The part after the closing mark stays as it stands, its ";" or none too.
    if (reading.keptFrom != std::string::npos) {
        record.pop_back();
        return record.append(executedCommands, reading.keptFrom, std::string::npos);
    }
    return record + heldMark + executedCommands;
}

std::string DiaryCommand::recordAboutToRun(
    const std::string& executedCommands, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return executedCommands;
    const RecordReading reading = readRecord(executedCommands);
    std::string record = executedRecord(reading.runs, true) + heldMark + aboutMark;
    const auto addLine = [&record](std::string_view text) {
        for (const char c : text) {
            if (c == escape || c == runEnd)
                record += escape;
            record += c;
        }
        record += runEnd;
    };
    // The lines it held as about to run stay so, beside the new ones, in one part.
    std::string buffer;
    for (const Piece& line : reading.started)
        addLine(textOf(executedCommands, line, buffer));
    for (const std::string& text : texts)
        addLine(text);
    record += closeMark;
    // What else it held in doubt follows, read as it was read: the record it
    // held for its doubt, else the whole where it holds doubt of its own.
    if (reading.heldFrom != std::string::npos)
        return record.append(executedCommands, reading.heldFrom, std::string::npos);
    if (!reading.doubtful.empty() || !reading.joinedFrom.empty())
        return record + executedCommands;
    return record;
}

bool DiaryCommand::isWholeRecord(const std::string& executedCommands)
{
    return rewrittenRecord(executedCommands, executedRuns(executedCommands)) == executedCommands;
}

namespace {

// The record of the runs of record, then run.
std::string recordWith(const std::string& record, const std::string& run)
{
    std::vector<std::string> runs = DiaryCommand::executedRuns(record);
    runs.push_back(run);
    return DiaryCommand::rewrittenRecord(record, runs);
}

} // namespace

void DiaryCommand::appendExecuted(std::string& executedCommands, const std::string& command)
{
    if (isWholeRecord(executedCommands)) {
        appendToWholeRecord(executedCommands, command);
        return;
    }
    RecordReading reading = readRecord(executedCommands);
    reading.runs.push_back(command);
    executedCommands = rebuiltRecord(executedCommands, reading);
}

void DiaryCommand::appendToWholeRecord(std::string& executedCommands, const std::string& command)
{
    if (startsWith(executedCommands, openMark)) {
        executedCommands.resize(executedCommands.size() - closeMark.size());
        appendMarked(executedCommands, command);
        executedCommands += closeMark;
        return;
    }
    // The plain form goes on while the runs with command still write it.
    if (isPlainRun(command) && (!executedCommands.empty() || command + runEnd != openMark))
        executedCommands += command + runEnd;
    else
        executedCommands = recordWith(executedCommands, command);
}

bool DiaryCommand::isInExecuted(const std::string& text, const std::string& executedCommands)
{
    const std::vector<std::string> runs = executedRuns(executedCommands);
    return std::find(runs.begin(), runs.end(), text) != runs.end();
}

DiaryCommand::ExecutedSet DiaryCommand::executedSet(const std::string& executedCommands)
{
    ExecutedSet executed;
    for (std::string& run : executedRuns(executedCommands))
        executed.insert(std::move(run));
    return executed;
}

std::vector<DiaryCommand> DiaryCommand::parse(
    const std::string& commands, const std::string& executedCommands, const Expander& expand)
{
    const RecordReading reading = readRecord(executedCommands);
    const Doubts doubts(executedCommands, reading);
    return parse(commands, ExecutedSet(reading.runs.begin(), reading.runs.end()), expand, &doubts);
}

std::vector<DiaryCommand> DiaryCommand::parse(const std::string& commands,
    const ExecutedSet& executed, const Expander& expand, const Doubts* doubts)
{
    const auto inDoubt
        = [doubts](const std::string& text) { return doubts && doubts->holds(text); };
    std::vector<DiaryCommand> parsed;
    bool autoStart = false;
    bool autoEnd = false;
    for (std::string piece : splitText(commands, ';')) {
        cleanWhitespace(piece, true, true, true, true);
        if (!piece.empty() && piece[0] == '@') {
            applyMarker(piece, autoStart, autoEnd);
            continue;
        }
        std::string whole = piece;
        if (expand)
            expand(whole);
        piece = runText(piece, expand);
        const bool isExecuted = executed.count(piece) != 0;
        parsed.emplace_back(std::move(piece), isExecuted, autoStart, autoEnd);
        // The record may name a run of the line that cannot be told from
        // another's: a piece of its reading in doubt, or the line's whole
        // text, which runs of it were recorded by before their words were kept
        // apart, and which another line's words may give as well.
        const std::string& text = parsed.back().m_command;
        parsed.back().m_doubtful = !isExecuted
            && (inDoubt(text) || inDoubt(whole) || (whole != text && executed.count(whole) != 0));
        parsed.back().m_mayHaveStarted = !isExecuted && doubts && doubts->started(text);
    }
    return parsed;
}

std::vector<std::string> DiaryCommand::splitWords(const std::string& line, const Expander& expand)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (quote == '"' && c == '\\' && i + 1 < line.size())
                word += line[++i];
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote runs to the end of the line.
    if (inWord)
        words.push_back(word);
    if (expand) {
        for (std::string& each : words)
            expand(each);
    }
    return words;
}

namespace {

// words as a line that splitWords parts into exactly them.
std::string lineOfWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line += ' ';
        if (!word.empty() && word.find_first_of(" \t\n\r\"'") == std::string::npos) {
            line += word;
            continue;
        }
        line += '"';
        for (const char c : word) {
            if (c == '"' || c == '\\')
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

} // namespace

std::string DiaryCommand::runText(const std::string& line, const Expander& expand)
{
    std::string whole = line;
    if (!expand)
        return whole;
    expand(whole);
    const std::vector<std::string> words = splitWords(line, expand);
    return splitWords(whole, {}) == words ? whole : lineOfWords(words);
}

} // namespace Omvari

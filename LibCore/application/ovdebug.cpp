// OVDebug: frame arithmetic, the timing report and the profiler's dumps.
#include "LibCore/application/ovdebug.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <vector>

namespace Omvari {

namespace {

// The profiler's own dump indent: two blanks a level, none below 1.
std::string debugIndent(int indent)
{
    // A level of 3 gives six blanks. The test comes before the cast, so a negative level cannot
    // turn into a huge unsigned length.
    return indent > 0 ? std::string(static_cast<std::size_t>(indent) * 2, ' ') : std::string();
}

void addReference(OVStackFrame::References& references, const OVStackReference& reference)
{
    // Keeps one entry per name: the first reference is copied in and later ones are added to it.
    // For example, 2 calls with 0.5 s and then 3 calls with 0.25 s leave 5 calls with 0.75 s.
    auto found = references.find(reference.name());
    if (found == references.end())
        references.emplace(reference.name(), reference);
    else
        found->second.merge(reference);
}

std::string reportRow(const char* format, const std::string& name, const std::string& calls,
    const std::string& total, const std::string& self)
{
    // The format must contain exactly four string conversions. Numbers arrive already formatted,
    // which lets a row pass a blank for a column it does not use.
    return formatString(format, name.c_str(), calls.c_str(), total.c_str(), self.c_str());
}

std::string seconds(double value)
{
    // Five decimals fill the report's seven-character column up to 9.99999. A value such as 12.5
    // becomes "12.50000" and widens its row by one character.
    return formatString("%.5f", value);
}

int defaultThreadId()
{
    return 0;
}

} // namespace

// --- OVStackReference -------------------------------------------------------

OVStackReference::OVStackReference() = default;

OVStackReference::OVStackReference(const std::string& name, int calls, double spent)
    : m_name(name)
    , m_calls(calls)
    , m_spent(spent)
{
}

OVStackReference::~OVStackReference() = default;

std::ostream& OVStackReference::dump(std::ostream& os, int indent) const
{
    const std::string pad = debugIndent(indent);
    os << pad << "OVStackReference:" << std::endl;
    os << pad << " Name:  " << m_name << std::endl;
    os << pad << " Calls: " << m_calls << std::endl;
    os << pad << " Spent: " << m_spent << std::endl;
    return os;
}

void OVStackReference::merge(const OVStackReference& other)
{
    // The name is left alone; addReference() only merges references whose names are equal.
    m_calls += other.m_calls;
    m_spent += other.m_spent;
}

// --- OVStackFrame -----------------------------------------------------------

OVStackFrame::OVStackFrame() = default;

OVStackFrame::~OVStackFrame() = default;

std::ostream& OVStackFrame::dump(std::ostream& os, int indent) const
{
    const std::string pad = debugIndent(indent);
    os << pad << "OVStackFrame:" << std::endl;
    os << pad << " Name:       " << m_name << std::endl;
    os << pad << " Start:      " << m_start << std::endl;
    os << pad << " Duration:   " << m_duration << std::endl;
    os << pad << " Count:      " << m_count << std::endl;
    os << pad << " Silent:     " << (m_silent ? 1 : 0) << std::endl;
    os << pad << " Restricted: " << (m_restricted ? 1 : 0) << std::endl;
    return os;
}

std::int32_t OVStackFrame::clockTicks()
{
    // Multiplying before dividing keeps the milliseconds: with 1000000 clocks per second, 2500000
    // clocks give 2500, not 2000. The 64-bit type gives the product room.
    const long long ticks = static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
    // Keeps the low 32 bits, so the value turns negative after 2^31 milliseconds, about 24.8 days
    // of clock time.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks));
}

double OVStackFrame::selfTime() const
{
    // Widening to 64 bits keeps the subtraction from overflowing, and 1000.0 turns milliseconds
    // into seconds. With a duration of 2.0 and callees that spent 0.5 and 0.25, the result is
    // 1.25.
    double self = m_duration > 0 ? m_duration
                                 : (static_cast<std::int64_t>(clockTicks()) - m_start) / 1000.0;
    for (const auto& entry : m_callee)
        self -= entry.second.spent();
    return self;
}

void OVStackFrame::merge(const OVStackFrame& other)
{
    // A sum of several calls has no single beginning. The name and the two flags stay those of
    // this frame.
    m_start = 0;
    m_duration += other.m_duration;
    m_count += other.m_count;
    for (const auto& entry : other.m_caller)
        addCaller(entry.second);
    for (const auto& entry : other.m_callee)
        addCallee(entry.second);
}

void OVStackFrame::addCaller(const OVStackReference& reference)
{
    addReference(m_caller, reference);
}

void OVStackFrame::addCallee(const OVStackReference& reference)
{
    addReference(m_callee, reference);
}

void OVStackFrame::report(std::ostream& os) const
{
    static const char nameRow[] = "| %-49s | %3s | %7s | %7s |\n";
    static const char row[] = "| %49s | %3s | %7s | %7s |\n";
    // A frame that stands for no calls is reported per single call rather
    // than dividing by zero.
    const int calls = m_count > 0 ? m_count : 1;
    // Read once for both rows, because the self time of a frame still running grows with each
    // call.
    const double self = selfTime();

    os << std::string(79, '=') << '\n';
    os << reportRow(nameRow, m_name, std::to_string(m_count), seconds(m_duration), seconds(self));
    // The first row holds the totals, this one the average: 4 calls in 2 s show 0.50000 here.
    os << reportRow(row, " ", "1", seconds(m_duration / calls), seconds(self / calls));
    for (const auto& [name, caller] : m_caller)
        os << reportRow(row, name, std::to_string(caller.calls()), " ", " ");
    // Callee rows are per single call of this frame, unlike the caller rows above, which show
    // totals. The call count uses integer division, so 7 callee calls over 2 calls show 3, while
    // the time keeps its fraction.
    for (const auto& [name, callee] : m_callee)
        os << reportRow(row, name, std::to_string(callee.calls() / calls),
            seconds(callee.spent() / calls), " ");
}

// --- OVDebug ----------------------------------------------------------------

struct OVDebug::Impl
{
    std::int32_t m_startTime = 0; // seconds since 1970, low 32 bits
    std::vector<OVStackFrame> m_open; // frames still running; shown by dump
    std::vector<OVStackFrame> m_finished; // frames aggregated by the report
    std::string m_outputName; // report file; empty for standard output
    std::unique_ptr<std::ofstream> m_file; // the report file when one was opened
    std::ostream* m_output = &std::cout; // where the report goes
    OVThreadIdFunction m_threadIdFunction = defaultThreadId;
    int m_threadId = 0; // what the thread-id function answered when installed
};

OVDebug::OVDebug()
    : impl(std::make_unique<Impl>())
{
    reset();
    setThreadIdFunction(defaultThreadId);
    setOutput(std::string());
}

OVDebug::~OVDebug()
{
    // Runs before impl is released, so a report file is still open here and closes afterwards.
    report();
}

std::ostream& OVDebug::dump(std::ostream& os, int indent) const
{
    const std::string pad = debugIndent(indent);
    os << pad << "OVDebug:" << std::endl;
    os << pad << " Start:  " << impl->m_startTime << std::endl;
    os << pad << " Thread: " << impl->m_threadId << std::endl;
    for (const auto& frame : impl->m_open)
        frame.dump(os, indent + 1);
    return os;
}

void OVDebug::reset()
{
    // Keeps the low 32 bits of the time, which read as negative from 2^31 seconds (January 2038)
    // on.
    impl->m_startTime
        = static_cast<std::int32_t>(static_cast<std::uint32_t>(OVClock::nowSeconds()));
    impl->m_open.clear();
    impl->m_finished.clear();
    // The output is pointed back at standard output before the file stream is destroyed, so it
    // does not refer to a dead stream.
    impl->m_output = &std::cout;
    impl->m_file.reset();
    impl->m_outputName.clear();
    impl->m_threadIdFunction = defaultThreadId;
    impl->m_threadId = 0;
}

void OVDebug::setOutput(const std::string& fileName)
{
    impl->m_outputName = fileName;
    if (fileName.empty())
        return;
    // Opened in a local first, so a failed open does not disturb the stream in use.
    auto file = std::make_unique<std::ofstream>(fileName, std::ios::out | std::ios::trunc);
    if (!file->is_open())
        return;
    // This destroys any earlier report stream, to which the output may still point, so the next
    // line must follow directly.
    impl->m_file = std::move(file);
    impl->m_output = impl->m_file.get();
}

int OVDebug::setThreadIdFunction(OVThreadIdFunction function)
{
    impl->m_threadIdFunction = function ? function : defaultThreadId;
    // Called on the installing thread. threadId() later returns this recorded answer, whichever
    // thread asks.
    impl->m_threadId = impl->m_threadIdFunction();
    return impl->m_threadId;
}

int OVDebug::threadId() const
{
    return impl->m_threadId;
}

std::int32_t OVDebug::startTime() const
{
    return impl->m_startTime;
}

void OVDebug::addFinishedFrame(const OVStackFrame& frame)
{
    // Stores a copy, so the caller may reuse or destroy its frame.
    impl->m_finished.push_back(frame);
}

void OVDebug::report() const
{
    // Merging works on copies and leaves the finished frames in place, so an explicit report() is
    // followed by the same blocks again from the destructor. Two "load" frames of 1 s and 3 s give
    // one block with count 2 and 4 s.
    std::map<std::string, OVStackFrame> byName;
    for (const auto& frame : impl->m_finished) {
        auto found = byName.find(frame.name());
        if (found == byName.end())
            byName.emplace(frame.name(), frame);
        else
            found->second.merge(frame);
    }
    if (!impl->m_output)
        return;
    for (const auto& entry : byName)
        entry.second.report(*impl->m_output);
    impl->m_output->flush();
}

} // namespace Omvari

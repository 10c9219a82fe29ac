// OVDebug: the process-wide profiler with its timing frames and report.
#pragma once

#include "LibCore/base/ovsingleton.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace Omvari {

// Calls from one frame to another, aggregated by the other frame's name.
class OVStackReference
{
public:
    OVStackReference();
    OVStackReference(const std::string& name, int calls, double spent);
    virtual ~OVStackReference();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Adds the other's calls and spent time.
    void merge(const OVStackReference& other);

    const std::string& name() const { return m_name; }
    int calls() const { return m_calls; }
    double spent() const { return m_spent; }

private:
    std::string m_name; // name of the frame referred to
    int m_calls = 0; // number of calls
    double m_spent = 0; // seconds
};

// One timed call (or, after merging, all calls) of a named piece of code.
class OVStackFrame
{
public:
    using References = std::map<std::string, OVStackReference>;

    OVStackFrame();
    virtual ~OVStackFrame();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Duration (or, while still running, the time since start) less the time
    // spent in callees, in seconds.
    double selfTime() const;
    // Adds the other frame's duration, count and references into this one.
    void merge(const OVStackFrame& other);
    void addCaller(const OVStackReference& reference);
    void addCallee(const OVStackReference& reference);
    // The frame's block of the timing report.
    void report(std::ostream& os) const;

    const std::string& name() const { return m_name; }
    std::int32_t start() const { return m_start; }
    double duration() const { return m_duration; }
    int count() const { return m_count; }
    bool silent() const { return m_silent; }
    bool restricted() const { return m_restricted; }
    const References& callers() const { return m_caller; }
    const References& callees() const { return m_callee; }

    void setName(const std::string& name) { m_name = name; }
    void setStart(std::int32_t ticks) { m_start = ticks; }
    void setDuration(double seconds) { m_duration = seconds; }
    void setCount(int count) { m_count = count; }
    void setSilent(bool silent) { m_silent = silent; }
    void setRestricted(bool restricted) { m_restricted = restricted; }

    // The processor clock in milliseconds, the unit of start.
    static std::int32_t clockTicks();

private:
    std::string m_name; // aggregation key of the report
    std::int32_t m_start = 0; // clockTicks() when the frame began; 0 after a merge
    double m_duration = 0; // seconds; not above 0 while still running
    int m_count = 1; // calls this frame stands for
    bool m_silent = false;
    bool m_restricted = false;
    References m_caller; // frames this one was called from
    References m_callee; // frames this one called; their time is not self time
};

using OVThreadIdFunction = int (*)();

// Holds timing frames and writes their report when it is destroyed.  The
// thread layer installs the function that names the current thread.
class OVDebug : public OVSingleton<OVDebug>
{
public:
    OVDebug();
    ~OVDebug() override;
    OVDebug(const OVDebug&) = delete;
    OVDebug& operator=(const OVDebug&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Start time now, no frames, output on standard output, default thread id.
    void reset();
    // Sends the report to the named file when it can be opened (truncating
    // it); the empty name or a failed open leaves the output as it was.
    void setOutput(const std::string& fileName);
    // Installs the function (null: the default, which answers 0), calls it
    // once and records and returns its answer.
    int setThreadIdFunction(OVThreadIdFunction function);
    int threadId() const;
    std::int32_t startTime() const;

    // Hands a finished frame to the report; the report merges frames by name.
    void addFinishedFrame(const OVStackFrame& frame);
    // One block per frame name in ascending byte order; nothing when no frame finished.
    void report() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

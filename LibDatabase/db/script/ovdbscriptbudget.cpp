// OVScriptEvaluation: deadlines per thread, the polling watchdog and pauses.
#include "LibDatabase/db/script/ovdbscriptbudget.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScriptEngine>
#include <QScriptEngineAgent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>

#ifdef __linux__
#include <unistd.h>
#endif

namespace Omvari {

namespace {

// How often a running engine lets the watchdog look at the clock.
constexpr int pollIntervalMs = 20;

std::atomic<int> scriptBudgetMs { OVScriptEvaluation::DefaultScriptBudget };
std::atomic<int> expressionBudgetMs { OVScriptEvaluation::DefaultExpressionBudget };
std::atomic<int> openBudgetMs { OVScriptEvaluation::DefaultOpenBudget };
std::atomic<long long> memoryLimitBytes { OVScriptEvaluation::DefaultMemoryLimit };

// The resident size of the process in bytes; 0 where it cannot be read.
long long processSize()
{
#ifdef __linux__
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long long pages = 0;
    long long resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * ::sysconf(_SC_PAGESIZE) : 0;
#else
    return 0;
#endif
}

// Budget time of one thread: elapsed time less the time spent in pauses.
struct BudgetClock
{
    QElapsedTimer m_clock; // started on first use
    long long m_paused = 0; // milliseconds spent in finished pauses
    long long m_pauseStart = 0; // start of the pause under way
    int m_pauseDepth = 0; // pauses alive
    int m_level = 0; // evaluations alive
    long long m_deadline = 0; // of the innermost evaluation alive
    int m_allowances = 0; // allowances alive
    long long m_allowanceEnd = 0; // end of the outermost allowance alive
    bool m_allowanceSpent = false; // an evaluation ran into its end
    long long m_cutShort = 0; // evaluations stopped or left out so far

    long long elapsed()
    {
        if (!m_clock.isValid())
            m_clock.start();
        return m_clock.elapsed();
    }
    long long now()
    {
        const long long sinceStart = elapsed();
        return sinceStart - m_paused - (m_pauseDepth > 0 ? sinceStart - m_pauseStart : 0);
    }
};

thread_local BudgetClock budgetClock;

// Remembers the line of the statement the engine began last.
class LineTracker : public QScriptEngineAgent
{
public:
    explicit LineTracker(QScriptEngine* engine)
        : QScriptEngineAgent(engine)
    {
    }
    void positionChange(qint64, int lineNumber, int) override { m_line = lineNumber; }
    int line() const { return m_line; }

private:
    int m_line = -1; // from 1; -1 before the first statement
};

// A timer needs an event dispatcher; a thread not started by Qt gets one here.
void ensureEventDispatcher()
{
    if (!QAbstractEventDispatcher::instance())
        QEventLoop makesDispatcher;
}

} // namespace

OVScriptEvaluation::OVScriptEvaluation(QScriptEngine& engine, int budgetMs, bool trackLines)
    : m_engine(engine)
    , m_timer(new QTimer(this))
{
    if (trackLines) {
        m_lineTracker = std::make_unique<LineTracker>(&engine);
        engine.setAgent(m_lineTracker.get());
    }
    BudgetClock& clock = budgetClock;
    // An evaluation begun while the user is being asked (say, by a timer
    // during a prompt) runs on its own budget; the waiting ones stay paused.
    m_pausesOutside = clock.m_pauseDepth;
    if (m_pausesOutside > 0) {
        clock.m_paused += clock.elapsed() - clock.m_pauseStart;
        clock.m_pauseDepth = 0;
    }
    m_begun = clock.elapsed();
    long long own = clock.now() + std::max(1, budgetMs);
    if (clock.m_allowances > 0)
        own = std::min(own, clock.m_allowanceEnd);
    const bool enclosed = clock.m_level > 0 && m_pausesOutside == 0;
    m_deadline = enclosed ? std::min(own, clock.m_deadline) : own;
    m_startSize = processSize();
    m_outerDeadline = clock.m_deadline;
    m_level = ++clock.m_level;
    clock.m_deadline = m_deadline;
    ensureEventDispatcher();
    m_engine.setProcessEventsInterval(pollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer->start(pollIntervalMs);
}

OVScriptEvaluation::~OVScriptEvaluation()
{
    m_timer->stop();
    if (m_lineTracker)
        m_engine.setAgent(nullptr);
    BudgetClock& clock = budgetClock;
    // Evaluations nest strictly: the enclosing one is the innermost again.
    --clock.m_level;
    clock.m_deadline = m_outerDeadline;
    if (m_pausesOutside > 0) {
        // The time this evaluation took was waiting time for those outside.
        const long long elapsed = clock.elapsed();
        clock.m_paused += elapsed - m_begun;
        clock.m_pauseDepth = m_pausesOutside;
        clock.m_pauseStart = elapsed;
    }
}

std::ostream& OVScriptEvaluation::dump(std::ostream& os, int indent) const
{
    OVDump d("OVScriptEvaluation", os, indent);
    OV_DUMP(d, m_deadline);
    OV_DUMP(d, m_outerDeadline);
    OV_DUMP(d, m_level);
    OV_DUMP(d, m_stopped);
    OV_DUMP(d, m_stoppedForMemory);
    OV_DUMP(d, m_stoppedLine);
    return os;
}

QScriptValue OVScriptEvaluation::evaluate(const std::string& program)
{
    return m_engine.evaluate(toQString(program));
}

void OVScriptEvaluation::check()
{
    BudgetClock& clock = budgetClock;
    // Only the innermost evaluation stops itself; an enclosing one follows
    // once control is back in its engine.
    if (m_stopped || clock.m_level != m_level || clock.m_pauseDepth > 0)
        return;
    if (!m_engine.isEvaluating())
        return;
    const long long limit = memoryLimitBytes;
    m_stoppedForMemory = m_startSize > 0 && processSize() - m_startSize > limit;
    const long long now = clock.now();
    if (now < m_deadline && !m_stoppedForMemory)
        return;
    if (clock.m_allowances > 0 && now >= clock.m_allowanceEnd)
        clock.m_allowanceSpent = true;
    m_stopped = true;
    ++clock.m_cutShort;
    m_stoppedLine = currentLine();
    m_engine.abortEvaluation();
}

int OVScriptEvaluation::currentLine() const
{
    return m_lineTracker ? static_cast<const LineTracker&>(*m_lineTracker).line() : -1;
}

void OVScriptEvaluation::setBudgets(int scriptMs, int expressionMs)
{
    scriptBudgetMs = scriptMs > 0 ? scriptMs : DefaultScriptBudget;
    expressionBudgetMs = expressionMs > 0 ? expressionMs : DefaultExpressionBudget;
}

int OVScriptEvaluation::scriptBudget()
{
    return scriptBudgetMs;
}

int OVScriptEvaluation::expressionBudget()
{
    return expressionBudgetMs;
}

void OVScriptEvaluation::setOpenBudget(int ms)
{
    openBudgetMs = ms > 0 ? ms : DefaultOpenBudget;
}

int OVScriptEvaluation::openBudget()
{
    return openBudgetMs;
}

void OVScriptEvaluation::setMemoryLimit(long long bytes)
{
    memoryLimitBytes = bytes > 0 ? bytes : DefaultMemoryLimit;
}

long long OVScriptEvaluation::memoryLimit()
{
    return memoryLimitBytes;
}

OVScriptEvaluation::Allowance::Allowance(int totalMs)
{
    BudgetClock& clock = budgetClock;
    m_outermost = clock.m_allowances++ == 0;
    if (!m_outermost)
        return;
    clock.m_allowanceEnd = clock.now() + std::max(1, totalMs);
    clock.m_allowanceSpent = false;
}

OVScriptEvaluation::Allowance::~Allowance()
{
    --budgetClock.m_allowances;
}

bool OVScriptEvaluation::Allowance::isSpent() const
{
    // The outermost allowance answers for all, so that it is said once.
    return m_outermost && budgetClock.m_allowanceSpent;
}

bool OVScriptEvaluation::mayBegin()
{
    BudgetClock& clock = budgetClock;
    if (clock.m_allowances == 0 || clock.now() < clock.m_allowanceEnd)
        return true;
    clock.m_allowanceSpent = true;
    ++clock.m_cutShort;
    return false;
}

long long OVScriptEvaluation::cutShortCount()
{
    return budgetClock.m_cutShort;
}

OVScriptEvaluation::Pause::Pause()
{
    BudgetClock& clock = budgetClock;
    if (clock.m_pauseDepth++ == 0)
        clock.m_pauseStart = clock.elapsed();
}

OVScriptEvaluation::Pause::~Pause()
{
    BudgetClock& clock = budgetClock;
    if (--clock.m_pauseDepth == 0)
        clock.m_paused += clock.elapsed() - clock.m_pauseStart;
}

} // namespace Omvari

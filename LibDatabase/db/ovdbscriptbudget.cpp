// OVScriptEvaluation: deadlines per thread, the polling watchdog and pauses.
#include "LibDatabase/db/ovdbscriptbudget.h"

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

namespace Omvari {

namespace {

// How often a running engine lets the watchdog look at the clock.
constexpr int pollIntervalMs = 20;

std::atomic<int> scriptBudgetMs { OVScriptEvaluation::DefaultScriptBudget };
std::atomic<int> expressionBudgetMs { OVScriptEvaluation::DefaultExpressionBudget };

// Budget time of one thread: elapsed time less the time spent in pauses.
struct BudgetClock
{
    QElapsedTimer m_clock; // started on first use
    long long m_paused = 0; // milliseconds spent in finished pauses
    long long m_pauseStart = 0; // start of the pause under way
    int m_pauseDepth = 0; // pauses alive
    int m_level = 0; // evaluations alive
    long long m_deadline = 0; // of the innermost evaluation alive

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
    const long long own = clock.now() + std::max(1, budgetMs);
    const bool enclosed = clock.m_level > 0 && m_pausesOutside == 0;
    m_deadline = enclosed ? std::min(own, clock.m_deadline) : own;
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
    if (clock.now() < m_deadline || !m_engine.isEvaluating())
        return;
    m_stopped = true;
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

// OVScriptEvaluation: one script evaluation held to the time budget of its run.
#pragma once

#include <QObject>
#include <QScriptValue>

#include <iosfwd>
#include <memory>
#include <string>

class QScriptEngine;
class QScriptEngineAgent;
class QTimer;

namespace Omvari {

// Stored texts run script code when a plan opens or recalculates, so no
// evaluation may run for ever.  An evaluation ends when its own budget or the
// budget of an enclosing evaluation on the same thread runs out; time spent
// waiting for the user (Pause) does not count.  The engine processes events
// while it evaluates, which is how the watchdog's timer gets to run.
class OVScriptEvaluation : public QObject
{
public:
    // Default budgets in milliseconds.
    static constexpr int DefaultScriptBudget = 10000;
    static constexpr int DefaultExpressionBudget = 1000;
    static constexpr int DefaultOpenBudget = 10000;
    // How far the process may grow during one evaluation, in bytes.
    static constexpr long long DefaultMemoryLimit = 512LL << 20;

    // trackLines: follow the line being run, so that a stop can name it.
    OVScriptEvaluation(QScriptEngine& engine, int budgetMs, bool trackLines = false);
    ~OVScriptEvaluation() override;
    OVScriptEvaluation(const OVScriptEvaluation&) = delete;
    OVScriptEvaluation& operator=(const OVScriptEvaluation&) = delete;

    std::ostream& dump(std::ostream& os, int indent) const;

    // Evaluates program (UTF-8, no file name, first line 1).
    QScriptValue evaluate(const std::string& program);
    // The evaluation was stopped because its time ran out or, see
    // wasStoppedForMemory, because it took too much memory.
    bool wasStopped() const { return m_stopped; }
    bool wasStoppedForMemory() const { return m_stoppedForMemory; }
    // The line of the last statement begun when it was stopped (from 1); -1
    // unknown or not tracked.
    int stoppedLine() const { return m_stoppedLine; }
    // The line of the last statement begun (from 1); -1 unknown or not tracked.
    int currentLine() const;

    // Budgets of script runs and of "$=(" expressions; 0 or less restores the default.
    static void setBudgets(int scriptMs, int expressionMs);
    static int scriptBudget();
    static int expressionBudget();
    // The total that the evaluations of one open may take; 0 or less
    // restores the default.
    static void setOpenBudget(int ms);
    static int openBudget();
    // How far the process may grow while one evaluation runs, checked
    // whenever the engine lets the watchdog run; 0 or less restores the
    // default.  One built-in call (a join of a huge array, say) gives the
    // watchdog no chance to run and is not bounded by this.
    static void setMemoryLimit(long long bytes);
    static long long memoryLimit();

    // While one lives, the evaluations of this thread share its total time:
    // none runs longer than what is left, and none begins once it is spent.
    // An allowance begun inside another adds nothing.
    class Allowance
    {
    public:
        explicit Allowance(int totalMs);
        ~Allowance();
        Allowance(const Allowance&) = delete;
        Allowance& operator=(const Allowance&) = delete;
        // An evaluation was cut short or left out because the total ran
        // out; an allowance begun inside another always answers false.
        bool isSpent() const;

    private:
        bool m_outermost; // this allowance sets the total
    };
    // Whether an evaluation may begin: no allowance, or time left in it.  An
    // evaluation left out counts the allowance as spent.
    static bool mayBegin();
    // Evaluations of this thread stopped for time or memory, or left out
    // because the allowance was spent: a caller that reads it before and
    // after its evaluations learns whether one of them gave no value of its own.
    static long long cutShortCount();

    // While one lives, no budget of this thread runs down.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };

private:
    void check();

    QScriptEngine& m_engine; // evaluates; outlives this object
    QTimer* m_timer; // child: polls the deadline while the engine runs
    std::unique_ptr<QScriptEngineAgent> m_lineTracker; // null unless lines are tracked
    long long m_deadline; // in budget time of this thread
    long long m_outerDeadline; // of the enclosing evaluation, restored at the end
    int m_level; // nesting level of this evaluation on its thread, from 1
    int m_pausesOutside; // pauses alive when this evaluation began
    long long m_begun; // elapsed time of the thread's clock at the beginning
    bool m_stopped = false; // the budget ran out, or memory
    bool m_stoppedForMemory = false; // the process grew past the memory limit
    long long m_startSize; // the process's size in bytes at the beginning; 0 unknown
    int m_stoppedLine = -1; // line being run when stopped
};

} // namespace Omvari

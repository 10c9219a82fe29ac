// OVDBScriptCache: slot lookup, plain-engine evaluation and dump.
#include "LibDatabase/db/object/ovdbscriptcache.h"

#include "LibCore/debug/ovdump.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"

#include <QScriptEngine>

#include <atomic>

namespace Omvari {

namespace {
// Shared by all caches and threads, hence atomic; cache hits and expressions left out by mayBegin
// are not counted.
std::atomic<long long> evaluations { 0 };
} // namespace

OVDBScriptCache::~OVDBScriptCache() = default;

std::ostream& OVDBScriptCache::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBScriptCache", os, indent);
    for (std::size_t i = 0; i < m_cache.size(); ++i)
        d.add("m_cache", m_cache[i].first + " = " + m_cache[i].second, static_cast<int>(i));
    return os;
}

void OVDBScriptCache::clear()
{
    m_cache.clear();
}

// Each slot holds the last expression evaluated there with its result, so a changed text replaces
// the old pair. A slot out of range is evaluated afresh on every call.
std::string OVDBScriptCache::evaluate(const std::string& expression, int slot)
{
    if (slot < 0 || slot >= MaxSlots)
        return evaluateScriptExpression(expression);
    // Slot 3 on an empty cache makes four entries.
    if (static_cast<int>(m_cache.size()) <= slot)
        m_cache.resize(static_cast<std::size_t>(slot) + 1);
    std::pair<std::string, std::string>& entry = m_cache[static_cast<std::size_t>(slot)];
    if (entry.first == expression)
        return entry.second;
    // The result is stored before its key: if the evaluation throws, the old pair stays intact.
    entry.second = evaluateScriptExpression(expression);
    entry.first = expression;
    return entry.second;
}

long long OVDBScriptCache::evaluationCount()
{
    return evaluations.load();
}

// Any failure answers the expression itself: "2+3" gives "5", but "2+" comes back as "2+".
std::string evaluateScriptExpression(const std::string& expression)
{
    // Left out once the open's total is spent: it fails, and is cached as failed.
    if (!OVScriptEvaluation::mayBegin())
        return expression;
    ++evaluations;
    QScriptEngine engine;
    // Declared after the engine it refers to, so it is destroyed first.
    OVScriptEvaluation evaluation(engine, OVScriptEvaluation::expressionBudget());
    const QScriptValue result = evaluation.evaluate(expression);
    if (evaluation.wasStopped() || engine.hasUncaughtException())
        return expression;
    return result.toString().toStdString();
}

} // namespace Omvari

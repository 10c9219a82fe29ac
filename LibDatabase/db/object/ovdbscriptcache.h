// OVDBScriptCache: the last evaluated "$=(" expression and its result, per slot.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

// Lets recalculation skip the script engine for expressions whose text did
// not change: slot n remembers the last expression evaluated for it and its
// result.  Nothing invalidates a slot but a different text for it.  A cache
// belongs to one variable and is used by one thread at a time.
class OVDBScriptCache
{
public:
    // The slots a cache keeps at most; a larger slot is evaluated uncached.
    static constexpr int MaxSlots = 100;

    OVDBScriptCache() = default;
    OVDBScriptCache(const OVDBScriptCache& other) = default;
    OVDBScriptCache& operator=(const OVDBScriptCache& other) = default;
    virtual ~OVDBScriptCache();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void clear();
    // The result for expression in slot: the stored one when the slot holds
    // the same text, else a fresh evaluation on a plain engine.  An expression
    // that throws or runs out of time yields its own text.  A cache that
    // keeps results by other keys overrides it.
    virtual std::string evaluate(const std::string& expression, int slot);

    // Evaluations made by every cache of the process (engines created).
    static long long evaluationCount();

private:
    std::vector<std::pair<std::string, std::string>> m_cache; // (expression, result) per slot
};

// One evaluation of expression on a plain engine, under the expression time
// budget and the memory limit; the expression's own text when it throws, runs
// out of time or memory, or when the allowance of the thread is spent.
std::string evaluateScriptExpression(const std::string& expression);

} // namespace Omvari

// KeptExpressions: the results of a plan's "$=(" parts, kept by the text they evaluate.
#include "AppOmvariDiary/diary/plan/keptcommands.h"

#include "LibDatabase/db/script/ovdbscriptbudget.h"

#include <unordered_map>

namespace Omvari {

namespace {

// Far more texts than a plan's lines hold in practice; past it, what the
// current state of the plan did not use goes first.
constexpr std::size_t maxKeptTexts = 100000;

} // namespace

struct KeptExpressions::Impl
{
    struct Result
    {
        std::string value;
        // It ran out of time or memory, and value is the text itself.  The
        // verdict stands until the text or the leave to run scripts changes:
        // tried again at each gathering, a part that loops would spend the
        // whole budget of every refresh of the details and of every
        // question, and leave the other words none.
        bool ranOut = false;
        unsigned long long used = 0; // the state of the plan that used it last
    };
    std::unordered_map<std::string, Result> results; // by the text evaluated
    bool scriptsRun = false; // the leave the results were made with
    unsigned long long gathering = 0; // the state of the plan whose words are computed
    long long ranOutGiven = 0;

    void dropUnused()
    {
        for (auto it = results.begin(); it != results.end();)
            it = it->second.used == gathering ? std::next(it) : results.erase(it);
    }

    void makeRoom()
    {
        if (results.size() < maxKeptTexts)
            return;
        dropUnused();
        if (results.size() >= maxKeptTexts)
            results.clear();
    }
};

KeptExpressions::KeptExpressions()
    : impl(std::make_unique<Impl>())
{
}

KeptExpressions::~KeptExpressions() = default;
KeptExpressions::KeptExpressions(KeptExpressions&& other) = default;
KeptExpressions& KeptExpressions::operator=(KeptExpressions&& other) = default;

std::string KeptExpressions::evaluate(const std::string& expression, int)
{
    const auto found = impl->results.find(expression);
    if (found != impl->results.end()) {
        found->second.used = impl->gathering;
        impl->ranOutGiven += found->second.ranOut ? 1 : 0;
        return found->second.value;
    }
    const long long begun = evaluationCount();
    const long long cutShort = OVScriptEvaluation::cutShortCount();
    std::string value = evaluateScriptExpression(expression);
    // Left out because the gathering's budget was spent before it began: it
    // says nothing of the text, and a later gathering tries it again.
    if (evaluationCount() == begun)
        return value;
    const bool ranOut = OVScriptEvaluation::cutShortCount() != cutShort;
    impl->ranOutGiven += ranOut ? 1 : 0;
    impl->makeRoom();
    impl->results[expression] = Impl::Result { value, ranOut, impl->gathering };
    return value;
}

void KeptExpressions::keepFor(bool scriptsRun)
{
    if (impl->scriptsRun == scriptsRun)
        return;
    impl->results.clear();
    impl->scriptsRun = scriptsRun;
}

void KeptExpressions::beginState()
{
    ++impl->gathering;
}

void KeptExpressions::endGathering()
{
    impl->dropUnused();
}

long long KeptExpressions::ranOutGiven() const
{
    return impl->ranOutGiven;
}

std::size_t KeptExpressions::size() const
{
    return impl->results.size();
}

} // namespace Omvari

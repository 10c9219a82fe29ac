// Script settings that planner tests set for a while: the budget of an open's scripts and the
// answer to trusting them.
#pragma once

#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibGui/base/ovscriptprompter.h"

#include <string>

namespace OvScriptTest {

// Sets the total of an open's scripts for a test, then restores the default.
class OpenBudget
{
public:
    explicit OpenBudget(int ms) { Omvari::OVScriptEvaluation::setOpenBudget(ms); }
    ~OpenBudget() { Omvari::OVScriptEvaluation::setOpenBudget(0); }
    OpenBudget(const OpenBudget&) = delete;
    OpenBudget& operator=(const OpenBudget&) = delete;
};

// Answers the question whether a received plan may run its scripts, and counts the times asked.
class TrustAnswer : public Omvari::OVScriptPrompter
{
public:
    explicit TrustAnswer(int answer)
        : m_answer(answer)
    {
        install(this);
    }
    ~TrustAnswer() override { install(nullptr); }
    TrustAnswer(const TrustAnswer&) = delete;
    TrustAnswer& operator=(const TrustAnswer&) = delete;
    int prompt(const std::string&, const std::string&, int, int, int) override
    {
        ++m_asked;
        return m_answer;
    }
    int m_answer;
    int m_asked = 0;
};

} // namespace OvScriptTest

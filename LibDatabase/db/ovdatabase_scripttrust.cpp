// OVDatabase: whether a plan's scripts may run, asking once for a plan received from elsewhere.
#include "LibDatabase/db/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/ovdatabase_p.h"
#include "LibDatabase/db/ovdbcodes.h"
#include "LibDatabase/db/ovdbscriptbudget.h"
#include "LibDatabase/db/ovsettinglist.h"
#include "LibGui/base/ovscriptprompter.h"

namespace Omvari {

namespace {

// Plans created on this machine, or whose scripts the user let run.
OVSettingList& trustedPlans()
{
    static OVSettingList plans("TrustedPlans", false);
    return plans;
}

// Plans whose scripts the user did not let run; asked again in the next run.
OVSettingList& refusedPlans()
{
    static OVSettingList plans("RefusedPlans", false);
    return plans;
}

} // namespace

bool OVDatabase::mayRunScripts() const
{
    return impl->m_scriptTrust == ScriptsTrusted;
}

void OVDatabase::noteScriptHeldBack()
{
    impl->m_scriptHeldBack = true;
}

void OVDatabase::takeScriptTrustOfFile()
{
    const std::string& plan = impl->m_completeFile;
    impl->m_scriptHeldBack = false;
    if (plan.empty() || trustedPlans().contains(plan))
        impl->m_scriptTrust = ScriptsTrusted;
    else if (refusedPlans().contains(plan))
        impl->m_scriptTrust = ScriptsRefused;
    else
        impl->m_scriptTrust = ScriptsUndecided;
}

void OVDatabase::trustCreatedPlan(const std::string& templatePath)
{
    if (!templatePath.empty() && !trustedPlans().contains(templatePath))
        return;
    if (!impl->m_completeFile.empty())
        trustedPlans().add(impl->m_completeFile, std::string(), true);
    impl->m_scriptTrust = ScriptsTrusted;
}

int OVDatabase::askScriptTrust(bool continuePastUserErrors)
{
    if (impl->m_scriptTrust != ScriptsUndecided)
        return OVErrC_ok;
    // A plan that asked for nothing to run runs what its user adds.
    if (!impl->m_scriptHeldBack) {
        impl->m_scriptTrust = ScriptsTrusted;
        return OVErrC_ok;
    }
    const std::string& plan = impl->m_completeFile;
    const int answer = OVScriptPrompter::current().prompt("Scripts in a received plan",
        plan
            + " was not created on this computer. It holds scripts or calculated values, which "
              "run as programs on this computer. Run them for this plan?",
        OVPrompter::Yes, OVPrompter::No, OVPrompter::NoChoice);
    if (answer != OVPrompter::Yes) {
        refusedPlans().add(plan, std::string(), false);
        impl->m_scriptTrust = ScriptsRefused;
        return OVErrC_ok;
    }
    trustedPlans().add(plan, std::string(), true);
    impl->m_scriptTrust = ScriptsTrusted;
    // What was held back runs now.
    int status = OVErrC_ok;
    bool spent = false;
    {
        OVScriptEvaluation::Allowance allowance(OVScriptEvaluation::openBudget());
        status = initialise(continuePastUserErrors);
        if (!isError(status))
            status = recalculate();
        spent = allowance.isSpent();
    }
    if (spent)
        warnCalculationsCut();
    OV_CHECK(status);
    return OVErrC_ok;
}

void OVDatabase::warnCalculationsCut()
{
    raiseWarning(OVErrC_Error, OV_HERE,
        "Opening %s stopped its calculations after %g seconds: the values not calculated by then "
        "show as failed.",
        impl->m_completeFile.c_str(), OVScriptEvaluation::openBudget() / 1000.0);
}

} // namespace Omvari

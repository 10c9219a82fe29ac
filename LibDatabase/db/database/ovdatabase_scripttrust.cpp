// OVDatabase: whether a plan's scripts may run, asked for content received from elsewhere.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibGui/base/ovscriptprompter.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace Omvari {

namespace {

// Plans created on this machine, or whose scripts the user let run, each
// with the digest of the script-bearing content it is trusted for.
OVSettingList& trustedPlans()
{
    static OVSettingList plans("TrustedPlanContents", OVSettingList::Values {});
    return plans;
}

// Trusted plans as they open with the changes of their partial-change file
// replayed, which the program wrote itself.  Kept apart from the plan files'
// own digests, which a plan made from a template is compared with.
OVSettingList& trustedChanges()
{
    static OVSettingList plans("TrustedPlanChanges", OVSettingList::Values {});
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

std::string OVDatabase::scriptBearingDigest(bool fromScratch) const
{
    return impl->m_trustDigest.digest(*ownPart(), impl->m_object, fromScratch);
}

// Whether list trusts the plan at path for its content.  A plan trusted
// before the digest was combined from records holds the former digest: it
// stays trusted when that still matches, and is then held by the new one.
bool OVDatabase::trustsContent(OVSettingList& list, const std::string& path) const
{
    const std::string& digest = impl->m_scriptDigest;
    if (list.contains(path, digest))
        return true;
    if (!list.holdsValue(path, &OVTrustDigest::isFormerDigest))
        return false;
    const std::string former = OVTrustDigest::formerDigest(*ownPart(), impl->m_object);
    if (former.empty() || !list.contains(path, former))
        return false;
    list.setValue(path, digest, true);
    return true;
}

bool OVDatabase::holdsReceivedContent() const
{
    return impl->m_holdsReceived;
}

bool OVDatabase::isTrustedAs(const std::string& path) const
{
    return !path.empty() && !impl->m_scriptDigest.empty()
        && (trustsContent(trustedPlans(), path) || trustsContent(trustedChanges(), path));
}

void OVDatabase::holdScriptsWhileReading()
{
    impl->m_scriptTrust = ScriptsUndecided;
    impl->m_scriptHeldBack = false;
}

void OVDatabase::takeScriptTrustFrom(const OVDatabase& plan)
{
    impl->m_scriptTrust = plan.impl->m_scriptTrust.load();
}

void OVDatabase::takeScriptTrustOfFile()
{
    const std::string& plan = impl->m_storage.fileNames().plan;
    const std::string& digest = impl->m_scriptDigest;
    const std::string fromTemplate = std::move(impl->m_templatePath);
    impl->m_templatePath.clear();
    impl->m_scriptHeldBack = false;
    // A plan made here from a template is trusted as far as its template is.
    if (!fromTemplate.empty() && !digest.empty() && trustsContent(trustedPlans(), fromTemplate))
        trustedPlans().setValue(plan, digest, true, OVSettingList::Weight::LetsRun);
    if (plan.empty() || trustsContent(trustedPlans(), plan)
        || trustsContent(trustedChanges(), plan))
        impl->m_scriptTrust = ScriptsTrusted;
    else if (refusedPlans().contains(plan))
        impl->m_scriptTrust = ScriptsRefused;
    else
        impl->m_scriptTrust = ScriptsUndecided;
    impl->m_holdsReceived = impl->m_scriptTrust != ScriptsTrusted;
}

void OVDatabase::trustCreatedPlan(const std::string& templatePath)
{
    if (!templatePath.empty()) {
        impl->m_templatePath = templatePath;
        return;
    }
    impl->m_scriptTrust = ScriptsTrusted;
    impl->m_holdsReceived = false;
}

void OVDatabase::recordScriptTrust(bool partial)
{
    const std::string& plan = impl->m_storage.fileNames().plan;
    if (plan.empty() || !mayRunScripts())
        return;
    OVSettingList& trusted = partial ? trustedChanges() : trustedPlans();
    // Most saves change nothing that runs: the setting is not written again.
    std::string digest = scriptBearingDigest();
    if (digest == impl->m_scriptDigest && trusted.contains(plan, digest))
        return;
    impl->m_scriptDigest = std::move(digest);
    trusted.setValue(plan, impl->m_scriptDigest, true);
}

int OVDatabase::askScriptTrust(bool continuePastUserErrors)
{
    return askScriptTrustFor(impl->m_storage.fileNames().plan, continuePastUserErrors);
}

int OVDatabase::askScriptTrustFor(const std::string& source, bool continuePastUserErrors)
{
    if (impl->m_scriptTrust != ScriptsUndecided || impl->m_deferScriptTrust)
        return OVErrC_ok;
    // A plan that holds nothing that runs runs what its user adds.  What it
    // held as read was digested then: only a plan that held nothing is read again.
    if (!impl->m_scriptHeldBack && impl->m_scriptDigest.empty() && scriptBearingDigest().empty()) {
        impl->m_scriptTrust = ScriptsTrusted;
        return OVErrC_ok;
    }
    if (!decideScriptTrust(source))
        return OVErrC_ok;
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

bool OVDatabase::decideScriptTrust(const std::string& source)
{
    const std::string& plan = impl->m_storage.fileNames().plan;
    // After a Replace the plan is the user's own; what it took in is not.
    const std::string origin = impl->m_replacing && source == plan
        ? source + " was replaced by a plan not created on this computer."
        : source + " was not created on this computer.";
    // No is the default: Enter, Escape or closing the box runs nothing.
    const int answer = OVScriptPrompter::current().prompt("Scripts in a received plan",
        origin
            + " It holds scripts or calculated values, which run as programs on this computer. "
              "Run them for this plan? No also holds back every command of the plan's tasks: "
              "none starts a program until you answer Yes, which you are asked again when you "
              "open the plan after starting the program again.",
        OVPrompter::Yes, OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice);
    if (answer != OVPrompter::Yes) {
        refusedPlans().add(plan, std::string(), false);
        impl->m_scriptTrust = ScriptsRefused;
        return false;
    }
    impl->m_scriptTrust = ScriptsTrusted;
    if (!plan.empty() && plan == source)
        trustedPlans().setValue(plan, impl->m_scriptDigest, true, OVSettingList::Weight::LetsRun);
    return true;
}

int OVDatabase::takeInReceivedScripts(const std::string& digestBefore, const std::string& source)
{
    // Received content is read whole: nothing it brought may pass unread.
    if (!mayRunScripts() || scriptBearingDigest(true) == digestBefore)
        return OVErrC_ok;
    impl->m_scriptTrust = ScriptsUndecided;
    impl->m_scriptHeldBack = true;
    impl->m_holdsReceived = true;
    OV_CHECK(askScriptTrustFor(source, true));
    return OVErrC_ok;
}

void OVDatabase::warnCalculationsCut()
{
    raiseWarning(OVErrC_Error, OV_HERE,
        "Opening %s stopped its calculations after %g seconds: the values not calculated by then "
        "show as failed.",
        impl->m_storage.fileNames().plan.c_str(), OVScriptEvaluation::openBudget() / 1000.0);
}

} // namespace Omvari

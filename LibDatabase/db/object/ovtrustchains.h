// OVTrustChains: what a reference reaches on a holder and its parents, digested once a plan.
#pragma once

#include <memory>
#include <set>
#include <string>

namespace Omvari {

class OVDBObject;

// A reference not found on its holder is looked for on the holder's parents,
// so a trust text covers the value of its name on every one of them.  While
// a scope is open on a thread, OVDBObject::appendReachableValues takes each
// such chain (holder, name) as one digest made once, over the holder's value
// and the digest of its parent's chain, instead of listing every value for
// every reference: a plan's trust text then costs in proportion to its size.
// The chains hold what the objects held when they were made, and which
// objects' texts took them: after objects changed, forgetChanged drops the
// chains through them that no longer hold, and names the texts to make
// again.  One thread at a time.
class OVTrustChains
{
public:
    OVTrustChains();
    ~OVTrustChains();
    OVTrustChains(const OVTrustChains&) = delete;
    OVTrustChains& operator=(const OVTrustChains&) = delete;

    // The chains of this thread's appendReachableValues while it lives.
    class Scope
    {
    public:
        explicit Scope(OVTrustChains& chains);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OVTrustChains* m_outer;
    };

    // Drops every chain through holder whose parent or value of the chain's
    // name there is no longer the one it was made with, and every chain made
    // on a dropped one; adds to readers the ids of the objects whose texts
    // took any of them.  Chains are kept by holder: once an object goes,
    // they are made anew in another OVTrustChains.
    void forgetChanged(const OVDBObject& holder, std::set<int>& readers);

    // The scope's chains on this thread, or null.
    static OVTrustChains* current();
    // Appends the trust fields of what text's references reach from origin.
    void appendReachable(const OVDBObject& origin, std::string& out, const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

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
// The chains hold what the objects held when they were made: clear them
// before the objects may have changed.  One thread at a time.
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

    // Forgets every chain digested; the names reached stay.
    void clear();
    // Whether a text appended since the last call reached a value on a
    // parent of its object; resets.
    bool takeReachedParents();
    // Every name a reference reached through these chains so far.
    const std::set<std::string>& namesReached() const;
    // The digest of what of holder a chain may take: its parent and its
    // values of the names reached.  Two holders with equal prints give
    // every chain through them the same digest.
    std::string printOf(const OVDBObject& holder) const;

    // The scope's chains on this thread, or null.
    static OVTrustChains* current();
    // Appends the trust fields of what text's references reach from origin.
    void appendReachable(const OVDBObject& origin, std::string& out, const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

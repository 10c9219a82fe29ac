// OVDBScriptHost: what a running script asks of the database that holds its object.
#pragma once

#include "LibDatabase/db/object/ovdblookup.h"

namespace Omvari {

class OVActionMgr;

// Implemented by the database, so that scripts build below it.  Each call
// means what the database's call of the same name means.
class OVDBScriptHost : public OVDBLookup
{
public:
    // Whether the plan's scripts and expressions may run; any thread.
    virtual bool mayRunScripts() const = 0;
    // Something of the plan wanted to run and was held back; any thread.
    virtual void noteScriptHeldBack() = 0;
    virtual bool isLoaded() const = 0;
    virtual bool hasOwnChangesSince(int count) const = 0;
    virtual int commitTransaction(const std::string& caption) = 0;
    // Not owned; may be null.
    virtual OVActionMgr* getActionMgr() const = 0;
    // The sorted values offered for a reference constraint "${SPEC} $<VARIABLE>".
    virtual int getReferenceValues(const std::string& constraint, std::vector<std::string>& outList)
        = 0;
};

} // namespace Omvari

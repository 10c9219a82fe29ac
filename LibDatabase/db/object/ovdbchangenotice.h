// OVDBChangeNotice: how a stored object tells the database that holds it about its changes.
#pragma once

namespace Omvari {

class OVDatabase;
class OVDBObject;
class OVDBScriptHost;

// Objects report through this interface and never include the database, so
// that they build below it.  Every call comes from the thread that changes
// the object; the database decides what a change means for its next write.
class OVDBChangeNotice
{
public:
    virtual ~OVDBChangeNotice() = default;

    // The object was stamped with a new change count: modified, added,
    // removed (a tombstone is a change) or moved under another parent.
    virtual void objectChanged(const OVDBObject& object) = 0;
    // The object's containers changed: a child came, went or moved.
    virtual void structureChanged(const OVDBObject& object) = 0;
    // The serialisation flags of every object that reports here.
    virtual int objectFlags() const = 0;
    // The database that takes the notices, for a caller that needs more of it.
    virtual OVDatabase* noticedDatabase() = 0;
    // The same database as the object's scripts and queries see it.
    virtual OVDBScriptHost* noticedScriptHost() = 0;

protected:
    OVDBChangeNotice() = default;
    OVDBChangeNotice(const OVDBChangeNotice&) = default;
    OVDBChangeNotice& operator=(const OVDBChangeNotice&) = default;
};

} // namespace Omvari

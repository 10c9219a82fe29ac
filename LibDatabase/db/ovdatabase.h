// OVDatabase: the object database of a plan file; its own part is the stored object with id 0.
#pragma once

#include "LibDatabase/db/ovdbobject.h"

#include <memory>
#include <string>

namespace Omvari {

// What the stored objects and the update checker ask of their database: the
// application file version that every stored object is read and written
// with, and the change counts.  The object table, files and thread build on
// this class.
class OVDatabase : public virtual OVDBObject
{
public:
    explicit OVDatabase(const std::string& appType = std::string());
    ~OVDatabase() override;
    OVDatabase(const OVDatabase&) = delete;
    OVDatabase& operator=(const OVDatabase&) = delete;

    const std::string& getAppType() const;
    // The serialisation flags of every stored object of this database.
    int getAppFileVersion() const;
    // The highest change count of the own part and of every object held.
    int getLastChangeCount() const;
    // The change count of the object whose containers changed last.
    int getLastStructureChange() const;
    void setLastStructureChange(const OVDBObject* object);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

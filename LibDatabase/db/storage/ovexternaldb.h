// OVExternalDB: another copy of the plan in a file store, as listed in the plan file's header.
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>

namespace Omvari {

class OVDate;

// The record of one external database: the store's type letter ('l' a local
// file, 'i' a cloud store, anything else none) and file name, the times of
// the last pull, push and replacement, and the text of the last pull's
// outcome.  Only the type 'l' has a store behind it.  A copy has no store
// until it is read from its stored form.
class OVExternalDB : public OVObject
{
public:
    explicit OVExternalDB(int type = 0, const std::string& fileName = std::string());
    OVExternalDB(const OVExternalDB& other);
    OVExternalDB& operator=(const OVExternalDB& other);
    ~OVExternalDB() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "dbType", "manual", "fileName", "lastSyncTime", "mergeTime", "repTime";
    // reading sets the store up again from the type and name read.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int getType() const;
    const std::string& getFileName() const;
    bool isManual() const;
    void setManual(bool manual);
    const OVDate& getLastPushTime() const;
    // Write time of the data last merged from here, and time its data last
    // replaced the database; a merge compares them with the newer copy's.
    const OVDate& getPullTime() const;
    const OVDate& getReplaceTime() const;

    bool canWrite() const;
    // Reads the store first; false with an empty file name.
    bool hasNewData();
    // The text read; the store then forgets it.
    std::string takeData();
    int write(const std::string& text);
    // Only for the cloud type: the record's and the store's file name.
    void setCloudFileName(const std::string& name);
    // An empty text keeps the details.
    void setDetails(const std::string& text);
    void setPullTime(const OVDate& date);
    void setPushedNow();
    void setReplacedNow();
    // Whether data written at theirWriteTime is new to us.
    bool isNewer(const OVDate& theirWriteTime, const OVDate& ourWriteTime) const;
    std::string getSummary() const;
    std::string getSyncText() const;

private:
    void copyRecord(const OVExternalDB& other);
    void setUpStore();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

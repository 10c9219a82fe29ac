// OVTrustDigest: the digest of what in a plan runs, kept per object so that edits rehash little.
#pragma once

#include <memory>
#include <string>

namespace Omvari {

class OVDBObject;
class OVDBObjectTable;
class OVObjectSpec;

// Each object's trust text (OVDBObject::appendScriptBearingText) is hashed
// into a record of its own, kept by id; the records are combined in a tree
// of fixed buckets of ids, so that the digest is the same whichever edits
// led to the plan, and an edit rehashes its objects' records and the
// buckets above them.  A record that reaches values on the object's parents
// is made again when one of the chains it took (OVTrustChains) goes through
// a changed object that no longer holds the parent or the value the chain
// was made with; a spec whose record changed, whose texts every object of
// its reads, makes every record again, and so does an object leaving the
// table.
// Every call may come from any thread; the digest itself is made on one at
// a time, and reads the objects as the database's owner reads them.
class OVTrustDigest
{
public:
    OVTrustDigest();
    ~OVTrustDigest();
    OVTrustDigest(const OVTrustDigest&) = delete;
    OVTrustDigest& operator=(const OVTrustDigest&) = delete;

    // The object of that id changed or came into the table.
    void note(int id);
    // The next digest makes every record again.
    void forget();
    // The digest of own's global scripts and of the table's objects; empty
    // when nothing in them runs.  Makes again the records of the objects
    // changed since the last call, or (fromScratch) every record.
    std::string digest(const OVDBObject& own, const OVDBObjectTable& table, bool fromScratch);
    // The digest plans were trusted for before the records were combined:
    // every trust text, references listed value by value, hashed in order of
    // id.  Made from scratch; kept for plans trusted then.
    static std::string formerDigest(const OVDBObject& own, const OVDBObjectTable& table);
    // Whether a stored digest has the form of a former one.
    static bool isFormerDigest(const std::string& digest);
    // What the records take of spec: its own trust text, and its name and
    // definition, which the specs that inherit it take.  A step that changes
    // specs without marking them changed compares it before and after.
    static std::string takenOfSpec(const OVObjectSpec& spec);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

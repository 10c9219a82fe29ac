// OVDBChecker: the database's list of findings about stored objects, and the checks that fill it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDatabase;
class OVDBObject;
class OVMarkupPage;

// One finding about one object; the error code names its kind.
class OVDBCheckItem
{
public:
    OVDBCheckItem(const OVDBObject* object, int errorCode, const std::string& shortMessage,
        const std::string& message);
    OVDBCheckItem(const OVDBCheckItem& other) = default;
    OVDBCheckItem& operator=(const OVDBCheckItem& other) = default;
    virtual ~OVDBCheckItem();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int getId() const { return m_id; }
    int getErrorCode() const { return m_errorCode; }
    const std::string& getShortMessage() const { return m_shortMessage; }
    const std::string& getMessage() const { return m_message; }

    bool sameAs(const OVDBCheckItem& other) const;

private:
    int m_id = -1; // the object the finding is about
    int m_errorCode = 0; // the registered code naming the kind
    std::string m_shortMessage; // a few words, for notifications
    std::string m_message; // the full explanation
};

// Compares the stored objects with their specs: variables the object spec does not
// declare, children the parent's spec does not allow, prompt variables not
// yet filled in.  Other parts add findings of their own under their codes.
// A check only tests objects changed since the last check that left the list
// empty.  Used on the thread that owns its database.
class OVDBChecker
{
public:
    OVDBChecker();
    OVDBChecker(const OVDBChecker&) = delete;
    OVDBChecker& operator=(const OVDBChecker&) = delete;
    virtual ~OVDBChecker();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void setDatabase(OVDatabase* database);
    // Unbinds, deletes every finding and rewinds the times.
    void clear();
    // Rewinds the times only, so the next check looks at every object; the
    // user's own request for a check comes through here.
    void reset();

    // Unless forced, nothing happens before minInterval seconds have passed
    // since the last clean check or when nothing changed since it.  Forced or
    // not, the pass over the objects is left out when no object and no finding
    // changed since the last pass and no reset came in between: the findings
    // listed stay as they are.
    int runCheck(int minInterval, bool force);
    // Renews the own findings of every object changed since the last clean check.
    int checkAll();
    int checkObject(const OVDBObject& object);

    bool findExtraVariables(int id, std::vector<std::string>& outTags) const;
    // Removes every variable of the object that its spec does not declare;
    // nothing without a database, object or spec.
    int removeExtraVariables(int id);
    bool isInvalidChild(int id) const;
    bool findUnfilledVariables(int id, std::vector<std::string>& outTags) const;

    // A finding equal to one already listed is not added again.
    void addItem(const OVDBObject* object, int errorCode, const std::string& shortMessage,
        const std::string& message);
    void addItems(const OVDBChecker& other);
    // A negative code removes every finding; the rest keep their order.
    void removeItems(int errorCode);
    bool hasItem(int id) const;
    int getItemCount() const;
    // Null for an index out of range.
    const OVDBCheckItem* getItem(int index) const;
    // Each finding of the object as a red, bold paragraph.
    void writeItems(int id, OVMarkupPage& page) const;

private:
    void addUnique(const OVDBCheckItem& item);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

// OVDBClipboard: copies of stored objects to paste under another object, kept in a file.
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

class OVDatabase;
class OVDBObject;

// A place where objects may go: (spec name, member tag).
using OVSpecPlace = std::pair<std::string, std::string>;

// Holds detached copies of stored objects of one database, each carrying
// copies of its descendants, and keeps them in a clipboard file among the
// plan's companions so that cut objects outlive the program.  Pasting adds new copies
// under a parent in one transaction; the clipboard keeps its objects.
class OVDBClipboard : public OVObject
{
public:
    // Not owned; null for a clipboard made by the class registry.
    explicit OVDBClipboard(OVDatabase* database = nullptr);
    OVDBClipboard(const OVDBClipboard& other);
    OVDBClipboard& operator=(const OVDBClipboard&) = delete;
    ~OVDBClipboard() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "N" (the cut flag, always written), then each object under "C".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    bool hasObjects() const;
    // Objects that were cut are held: losing them loses them for good.
    bool hasCutObjects() const;

    // The array children of the object's spec whose spec every clipboard
    // object has or inherits; sorted.  Empty when any clipboard object's spec
    // is not in the database.
    std::vector<OVSpecPlace> getPasteTargets(const OVDBObject* object) const;
    // Adds copies of the objects under parent with their own specs, then
    // applies every spec and commits "Paste objects".  out (made non-owning)
    // receives the copies, which belong to the database.  A non-empty
    // outerTransaction leaves the commit to the caller, so that what it
    // changes on the copies belongs to the same undo step.
    int paste(OVDBObject* parent, OVPtrArray<OVDBObject>& out, const std::string& memberTag,
        const std::string& outerTransaction = std::string());
    // The same with the named spec; an empty member tag or a spec name that
    // names no spec pastes nothing but still commits.
    int pasteAs(OVDBObject* parent, OVPtrArray<OVDBObject>& out, const std::string& memberTag,
        const std::string& specName, const std::string& outerTransaction = std::string());

    // From now on the clipboard file is the plan's, in its part folder under
    // the cache location; it is read when it exists, else the one an
    // earlier version kept beside the plan file, when that exists.
    int readClipboardFile();
    // Replaces the clipboard file crash-safely; the file beside the plan
    // that was read goes.  A file the disk refuses is a user error.
    int writeClipboardFile();
    // A missing file is no failure.
    int deleteClipboardFile();

    // What the copy, cut and delete commands set.
    OVPtrArray<OVDBObject>& getObjects();
    const OVPtrArray<OVDBObject>& getObjects() const;
    bool getNotifyOverwrite() const;
    void setNotifyOverwrite(bool notify);
    bool getWereCopied() const;
    void setWereCopied(bool copied);
    const std::string& getClipboardFile() const;
    // Not owned; null for a clipboard made by the class registry.
    OVDatabase* getDatabase() const;

private:
    int addCopy(OVDBObject& object, OVDBObject* parent, const std::string& memberTag, int specId,
        OVPtrArray<OVDBObject>& out);
    int finishPaste(const std::string& outerTransaction);
    void forgetFileBesidePlan();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The specs that a new (or pasted) child of the object may have, with the
// member tags of the array entries they fill: in entry order, each entry's
// default spec first.
std::vector<OVSpecPlace> getCreatableChildren(const OVDatabase* database, const OVDBObject* object);

} // namespace Omvari

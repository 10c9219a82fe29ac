// OVDBClipboard: paste targets, pasting, the clipboard file and the class registration.
#include "LibDatabase/db/database/ovdbclipboard.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibObject/object/ovsrl.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Omvari {

namespace {

const char* const pasteCaption = "Paste objects";

// Whether name is in the sorted list.
bool containsName(const std::vector<std::string>& sorted, const std::string& name)
{
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

} // namespace

struct OVDBClipboard::Impl
{
    OVDatabase* m_database = nullptr; // not owned; the objects come from and go to it
    bool m_notifyOverwrite = false; // cut objects are held: warn before losing them
    bool m_wereCopied = false; // copied (true) rather than cut or deleted; not stored
    OVPtrArray<OVDBObject> m_clipboard { true }; // owning: the objects, in the order put here
    std::string m_clipboardFile; // where the clipboard is kept
    // The file an earlier version kept beside the plan, read when the part
    // folder held none; it goes once the clipboard is kept anew or dropped.
    std::string m_besidePlan;
};

OVDBClipboard::OVDBClipboard(OVDatabase* database)
    : impl(std::make_unique<Impl>())
{
    impl->m_database = database;
    const std::string appType = database ? database->getAppType() : std::string();
    impl->m_clipboardFile
        = joinPath(OVApplication::cacheLocation(), "." + appType + OVDBConst::ClipboardExtension);
    initClassId();
}

OVDBClipboard::OVDBClipboard(const OVDBClipboard& other)
    : OVObject(other)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = other.impl->m_database;
    impl->m_notifyOverwrite = other.impl->m_notifyOverwrite;
    impl->m_wereCopied = other.impl->m_wereCopied;
    // Cloned, not copied as OVDBObject, so that each copy keeps its class.
    for (const OVDBObject* object : other.impl->m_clipboard) {
        std::unique_ptr<OVObject> clone(object->clone());
        if (auto* copy = dynamic_cast<OVDBObject*>(clone.get())) {
            clone.release();
            impl->m_clipboard.add(copy);
        }
    }
    impl->m_clipboardFile = other.impl->m_clipboardFile;
    initClassId();
}

OVDBClipboard::~OVDBClipboard() = default;

OV_STORED_CLASS(OVDBClipboard);

std::ostream& OVDBClipboard::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBClipboard", os, indent);
    d.addObjects("impl->m_clipboard", impl->m_clipboard);
    OV_DUMP(d, impl->m_notifyOverwrite);
    OV_DUMP(d, impl->m_wereCopied);
    OV_DUMP(d, impl->m_clipboardFile);
    return d.base<OVObject>(*this);
}

int OVDBClipboard::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OVSrlValue<bool> notify(&impl->m_notifyOverwrite);
        OV_CHECK(serialiseValue(in, out, prefix, "N", notify));
        OVSrlObjectArray<OVDBObject> objects(&impl->m_clipboard, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "C", objects));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

bool OVDBClipboard::hasObjects() const
{
    return !impl->m_clipboard.isEmpty();
}

bool OVDBClipboard::hasCutObjects() const
{
    return impl->m_notifyOverwrite && hasObjects();
}

// ---------------------------------------------------------------------------
// Where objects may go

std::vector<OVSpecPlace> OVDBClipboard::getPasteTargets(const OVDBObject* object) const
{
    std::vector<OVSpecPlace> targets;
    const OVDatabase* database = impl->m_database;
    if (!hasObjects() || !object || !database)
        return targets;
    const OVObjectSpec* spec = database->getObjectSpec(object->getSpecId());
    if (!spec)
        return targets;
    // The spec names that every clipboard object has or inherits.
    std::vector<std::string> common;
    for (int i = 0; i < impl->m_clipboard.count(); ++i) {
        const OVObjectSpec* own = database->getObjectSpec(impl->m_clipboard[i]->getSpecId());
        if (!own)
            return targets;
        const std::vector<std::string> names = own->getInheritList(true);
        if (i == 0) {
            common = names;
            continue;
        }
        common.erase(std::remove_if(common.begin(), common.end(),
                         [&names](const std::string& name) { return !containsName(names, name); }),
            common.end());
    }
    for (int i = 0; i < spec->getChildCount(); ++i) {
        const OVObjectSpecChild& entry = *spec->getChild(i);
        if (entry.isArray() && containsName(common, entry.getSpecName()))
            targets.emplace_back(entry.getSpecName(), entry.getMemberTag());
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

std::vector<OVSpecPlace> getCreatableChildren(const OVDatabase* database, const OVDBObject* object)
{
    std::vector<OVSpecPlace> places;
    const OVObjectSpec* spec
        = database && object ? database->getObjectSpec(object->getSpecId()) : nullptr;
    if (!spec)
        return places;
    for (int i = 0; i < spec->getChildCount(); ++i) {
        const OVObjectSpecChild& entry = *spec->getChild(i);
        const OVObjectSpec* childSpec
            = entry.isArray() ? database->findObjectSpec(entry.getSpecName()) : nullptr;
        if (!childSpec)
            continue;
        std::vector<std::string> names = database->getSpecsInheriting(childSpec, false, false);
        const OVObjectSpec* defaultSpec = entry.getDefaultSpecId() >= 0
            ? database->getObjectSpec(entry.getDefaultSpecId())
            : nullptr;
        const auto defaultName = defaultSpec
            ? std::find(names.begin(), names.end(), defaultSpec->getName())
            : names.end();
        if (defaultName != names.end()) {
            places.emplace_back(*defaultName, entry.getMemberTag());
            names.erase(defaultName);
        }
        for (const std::string& name : names)
            places.emplace_back(name, entry.getMemberTag());
    }
    return places;
}

// ---------------------------------------------------------------------------
// Pasting

int OVDBClipboard::paste(OVDBObject* parent, OVPtrArray<OVDBObject>& out,
    const std::string& memberTag, const std::string& outerTransaction)
{
    out.clear();
    out.setOwning(false);
    try {
        OVDatabase* database = impl->m_database;
        if (!database)
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "The clipboard has no database.");
        for (OVDBObject* object : impl->m_clipboard) {
            const OVObjectSpec* spec = database->getObjectSpec(object->getSpecId());
            if (memberTag.empty() || !spec)
                return raiseInternalError(
                    OVErrC_NullPointer, OV_HERE, "%s", "Missing spec or member tag.");
            OV_CHECK(addCopy(*object, parent, memberTag, spec->getId(), out));
        }
        OV_CHECK(finishPaste(outerTransaction));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDBClipboard::pasteAs(OVDBObject* parent, OVPtrArray<OVDBObject>& out,
    const std::string& memberTag, const std::string& specName, const std::string& outerTransaction)
{
    try {
        if (!hasObjects())
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "No object on the clipboard.");
        out.clear();
        out.setOwning(false);
        OVDatabase* database = impl->m_database;
        if (!database)
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "The clipboard has no database.");
        const OVObjectSpec* spec = specName.empty() ? nullptr : database->findObjectSpec(specName);
        if (!memberTag.empty() && spec) {
            for (OVDBObject* object : impl->m_clipboard)
                OV_CHECK(addCopy(*object, parent, memberTag, spec->getId(), out));
        }
        OV_CHECK(finishPaste(outerTransaction));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// A copy keeps the object's id only where the database holds a deleted object
// of that id, so that a cut object comes back as it was.
int OVDBClipboard::addCopy(OVDBObject& object, OVDBObject* parent, const std::string& memberTag,
    int specId, OVPtrArray<OVDBObject>& out)
{
    std::unique_ptr<OVObject> clone(object.clone());
    auto* copy = dynamic_cast<OVDBObject*>(clone.get());
    if (!copy)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to OVDBObject.");
    clone.release();
    OVDatabase& database = *impl->m_database;
    OV_CHECK(database.addOwned(std::unique_ptr<OVDBObject>(copy), [&] {
        return database.addObject(
            copy, parent, copy->getContainerTag(), memberTag, specId, std::string());
    }));
    out.add(copy);
    impl->m_notifyOverwrite = false;
    return OVErrC_ok;
}

int OVDBClipboard::finishPaste(const std::string& outerTransaction)
{
    OV_CHECK(impl->m_database->applyAllSpecs());
    if (outerTransaction.empty())
        OV_CHECK(impl->m_database->commitTransaction(pasteCaption));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// The clipboard file

int OVDBClipboard::readClipboardFile()
{
    const OVDatabase* database = impl->m_database;
    // A plan without a file keeps the clipboard in the cache location.
    if (!database || database->getCompleteFile().empty())
        return OVErrC_ok;
    // In the plan's part folder, not beside the plan: a plan in a folder
    // that may not be written, or whose folder is gone, keeps its clipboard.
    const std::string plan = database->getCompleteFile();
    impl->m_clipboardFile = OVDBStorage::companionNames(plan).clipboard;
    impl->m_besidePlan.clear();
    std::ifstream in(impl->m_clipboardFile, std::ios::binary);
    if (!in.is_open()) {
        const std::string besidePlan = plan + OVDBConst::ClipboardExtension;
        in.open(besidePlan, std::ios::binary);
        if (!in.is_open())
            return OVErrC_ok;
        impl->m_besidePlan = besidePlan;
    }
    try {
        OV_CHECK(readFromStream(in, database->getAppFileVersion()));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDBClipboard::writeClipboardFile()
{
    try {
        std::ostringstream text;
        const int flags = impl->m_database ? impl->m_database->getAppFileVersion() : 0;
        OV_CHECK(writeObject(text, flags));
        // A disk that refuses the file is no fault of the program's: the
        // caller says so and goes on with the clipboard in memory.
        OV_CHECK(makeDirectory(directoryPart(impl->m_clipboardFile), true));
        OV_CHECK(OVFileIO::replaceDurably(impl->m_clipboardFile, text.str()));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    forgetFileBesidePlan();
    return OVErrC_ok;
}

int OVDBClipboard::deleteClipboardFile()
{
    QFile::remove(toQString(impl->m_clipboardFile));
    forgetFileBesidePlan();
    return OVErrC_ok;
}

// Best effort: a folder that refuses the removal keeps the old file, which
// the next open reads only when the part folder holds no clipboard.
void OVDBClipboard::forgetFileBesidePlan()
{
    if (impl->m_besidePlan.empty())
        return;
    QFile::remove(toQString(impl->m_besidePlan));
    impl->m_besidePlan.clear();
}

// ---------------------------------------------------------------------------
// Members for the clipboard commands

OVPtrArray<OVDBObject>& OVDBClipboard::getObjects()
{
    return impl->m_clipboard;
}

const OVPtrArray<OVDBObject>& OVDBClipboard::getObjects() const
{
    return impl->m_clipboard;
}

bool OVDBClipboard::getNotifyOverwrite() const
{
    return impl->m_notifyOverwrite;
}

void OVDBClipboard::setNotifyOverwrite(bool notify)
{
    impl->m_notifyOverwrite = notify;
}

bool OVDBClipboard::getWereCopied() const
{
    return impl->m_wereCopied;
}

void OVDBClipboard::setWereCopied(bool copied)
{
    impl->m_wereCopied = copied;
}

OVDatabase* OVDBClipboard::getDatabase() const
{
    return impl->m_database;
}

const std::string& OVDBClipboard::getClipboardFile() const
{
    return impl->m_clipboardFile;
}

} // namespace Omvari

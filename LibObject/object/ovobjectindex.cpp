// The class registry and its error codes.
#include "LibObject/object/ovobjectindex.h"

#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"

#include <algorithm>

namespace Omvari {

namespace {
// Four blanks per level, at most 100 levels.
std::string indentText(int indent)
{
    // Clamping comes before the cast, as a negative level would turn into a huge size: -2 gives no
    // blanks, 3 gives 12 and 500 gives 400.
    return std::string(static_cast<size_t>(std::clamp(indent, 0, 100)) * 4, ' ');
}
} // namespace

// The order of these definitions is the order of registration.
OV_ERROR_CODE(
    OVErrC_ObjectFuncNotRegistered, "The object creator function has not been registered.");
OV_ERROR_CODE(OVErrC_ObjectUnknown, "Could not find a reference to the supplied object name.");
OV_ERROR_CODE(
    OVErrC_ObjectNotRegistered, "That object has not been registered in the object database.");

// ---------------------------------------------------------------------------

OVObjectIndexEntry::OVObjectIndexEntry(int id, const std::string& name, OVCreateFunction create)
    : m_id(id)
    , m_name(name)
    , m_create(create)
{
}

OVObjectIndexEntry::~OVObjectIndexEntry() = default;

void OVObjectIndexEntry::dump(std::FILE* stream, int indent) const
{
    const std::string pad = indentText(indent);
    std::fprintf(stream, "%sOVObjectIndexEntry Object:\n", pad.c_str());
    std::fprintf(stream, "%s ID   = %d\n", pad.c_str(), m_id);
    std::fprintf(stream, "%s Name = %s\n", pad.c_str(), m_name.c_str());
}

// ---------------------------------------------------------------------------

struct OVObjectIndex::Impl
{
    // Owning, in registration order (entry i has id i), indexed by name.
    OVPtrArrayIndex<OVObjectIndexEntry, std::string> m_entries { true };
};

OVObjectIndex::OVObjectIndex()
    : impl(std::make_unique<Impl>())
{
}

OVObjectIndex::~OVObjectIndex() = default;

void OVObjectIndex::dump(std::FILE* stream, int indent) const
{
    std::fprintf(stream, "%sOVObjectIndex Object:\n", indentText(indent).c_str());
    for (const OVObjectIndexEntry* entry : impl->m_entries)
        entry->dump(stream, indent + 1);
}

int OVObjectIndex::add(const std::string& className, OVCreateFunction create, int& id)
{
    if (const OVObjectIndexEntry* existing = impl->m_entries.lookup(className)) {
        id = existing->id();
        return id;
    }
    // Read before the entry is added, so the first class gets 0 and each id equals its entry's
    // position, which findById relies on.
    id = impl->m_entries.count();
    impl->m_entries.add(new OVObjectIndexEntry(id, className, create), className);
    return id;
}

OVObjectIndexEntry* OVObjectIndex::findById(int id) const
{
    // -1 is the id of an object whose class is not identified yet, so it gets a quiet null instead
    // of an array error.
    if (id < 0)
        return nullptr;
    return impl->m_entries.at(id);
}

// Callers may hold on to the entry: findClassEntry keeps such pointers per thread, so entries must
// stay in place once added.
OVObjectIndexEntry* OVObjectIndex::findByName(const std::string& className) const
{
    return impl->m_entries.lookup(className);
}

int OVObjectIndex::count() const
{
    return impl->m_entries.count();
}

// Ids follow the order in which the static registrars run, which C++ leaves open between source
// files. An id therefore holds only within the running process, and stored text names the class
// instead.
void registerObjectClass(const std::string& className, OVCreateFunction create)
{
    int id = -1;
    OVObjectIndex::instance()->add(className, create, id);
}

// Shared by all create functions made from createObjectOf, so the location raised is this one, and
// the class name in the message tells which of them failed.
int raiseCreateCastFailure(const char* className)
{
    return raiseInternalError(OVErrC_DynamicCast, OV_HERE, "Dynamic cast to %s failed.", className);
}

} // namespace Omvari

// DiaryImport: registration, stored form and the list operations of the plan's import definitions.
#include "AppOmvariDiary/diary/exchange/diaryimport.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibObject/object/ovobjectindex.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {
// Holds the plan's import definitions as an ordered list and registers the class so that its
// objects can be created by name. Callers pick a definition by position or by name, and edits come
// in as copies through setImportTasks. Both constructors create impl, so the methods use it
// without a null check. Running an import is left to ImportTasks.
const OVObjectRegistrar registrar(DiaryClassName::DiaryImport, &DiaryImport::create);
} // namespace

struct DiaryImport::Impl
{
    OVPtrArray<ImportTasks> m_importTasks { true }; // the definitions, in the order added
};

DiaryImport::DiaryImport()
    : impl(std::make_unique<Impl>())
{
    initClassId();
}

DiaryImport::DiaryImport(const DiaryImport& other)
    : OVObject(other)
    , impl(std::make_unique<Impl>())
{
    initClassId();
}

DiaryImport& DiaryImport::operator=(const DiaryImport& other)
{
    // impl is not touched, so definitions obtained from the target before the assignment stay
    // valid.
    if (this != &other)
        OVObject::operator=(other);
    return *this;
}

DiaryImport::~DiaryImport() = default;

int DiaryImport::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DiaryImport>(out, source, DiaryClassName::DiaryImport);
}

void DiaryImport::initClassId()
{
    identifyClass(DiaryClassName::DiaryImport, &create);
}

std::ostream& DiaryImport::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryImport", os, indent);
    return d.base<OVObject>(*this);
}

int DiaryImport::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    OVSrlObjectArray<ImportTasks> list(&impl->m_importTasks, flags);
    OV_CHECK(serialiseObject(in, out, prefix, "importTasks", list));
    return OVErrC_ok;
}

int DiaryImport::getCount() const
{
    return impl->m_importTasks.count();
}

ImportTasks* DiaryImport::getImportTasks(int index) const
{
    return impl->m_importTasks.valueAt(index);
}

ImportTasks* DiaryImport::findImportTasks(const std::string& name) const
{
    // setImportTasks does not keep names unique; of two alike, the later can be reached only by
    // index.
    for (int i = 0; i < impl->m_importTasks.count(); ++i) {
        if (impl->m_importTasks[i]->getName() == name)
            return impl->m_importTasks[i];
    }
    return nullptr;
}

OVIdString DiaryImport::getNames() const
{
    OVIdString names;
    // The ids are list positions, the numbers setImportTasks and removeImportTasks take, so read
    // them again after the list changes.
    for (int i = 0; i < impl->m_importTasks.count(); ++i)
        names.add(i, impl->m_importTasks[i]->getName());
    return names;
}

int DiaryImport::setImportTasks(const ImportTasks& definition, int index)
{
    // An index in the list is overwritten in place, so pointers handed out for it stay valid. With
    // two definitions held, index 1 overwrites the second, while -1 or 2 appends a third.
    if (ImportTasks* existing = impl->m_importTasks.valueAt(index))
        *existing = definition;
    else
        impl->m_importTasks.add(new ImportTasks(definition));
    return OVErrC_ok;
}

void DiaryImport::removeImportTasks(int index)
{
    if (impl->m_importTasks.valueAt(index))
        impl->m_importTasks.remove(index);
}

void DiaryImport::replaceId(int oldId, int newId)
{
    // A definition swaps the id where it is its target entry or its spec.
    for (int i = 0; i < impl->m_importTasks.count(); ++i)
        impl->m_importTasks[i]->replaceId(oldId, newId);
}

void DiaryImport::reset(bool resetBase)
{
    if (resetBase)
        clearReadEntries();
    initClassId();
}

} // namespace Omvari

// OVObjectIndex: the process-wide registry of stored classes, by name and by id.
#pragma once

#include "LibCore/base/ovsingleton.h"
#include "LibCore/error/overrorcodes.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Omvari {

class OVObject;

// Error codes of the class registry, registered by its own module.
extern int OVErrC_ObjectFuncNotRegistered;
extern int OVErrC_ObjectUnknown;
extern int OVErrC_ObjectNotRegistered;

// A stored class's create function: with a source, a copy of it (which must be
// of the class); without one, a new default object.  The new object belongs to
// the caller; on failure out is left untouched.
using OVCreateFunction = int (*)(OVObject** out, const OVObject* source);

// One registered class.
class OVObjectIndexEntry
{
public:
    OVObjectIndexEntry(int id, const std::string& name, OVCreateFunction create);
    virtual ~OVObjectIndexEntry();

    // Three indented lines on a C stream.
    virtual void dump(std::FILE* stream, int indent) const;

    int id() const { return m_id; }
    const std::string& name() const { return m_name; }
    OVCreateFunction getCreateFunction() const { return m_create; }

private:
    int m_id = -1; // position in the registry; never changes
    std::string m_name; // class name as written in stored text
    OVCreateFunction m_create = nullptr; // null when the class has none
};

// The class registry.  Filled during static initialisation and only read
// afterwards, which is what makes lookups from several threads safe.
class OVObjectIndex : public OVSingleton<OVObjectIndex>
{
public:
    OVObjectIndex();
    ~OVObjectIndex() override;
    OVObjectIndex(const OVObjectIndex&) = delete;
    OVObjectIndex& operator=(const OVObjectIndex&) = delete;

    virtual void dump(std::FILE* stream, int indent) const;

    // Registers a class and returns its id (also in id).  A name registered
    // before keeps its id and its first create function.
    int add(const std::string& className, OVCreateFunction create, int& id);
    // Null for a negative id without raising; an id at or beyond the count
    // raises OVErrC_ArrayBounds.
    OVObjectIndexEntry* findById(int id) const;
    // Exact, case-sensitive match; null when absent.
    OVObjectIndexEntry* findByName(const std::string& className) const;
    int count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The registration each stored class runs once during static initialisation.
void registerObjectClass(const std::string& className, OVCreateFunction create);

// A static object of this type registers one class (OV_STORED_CLASS below
// writes it for a class):
//   static const OVObjectRegistrar registrar("DayType", &DayType::create);
struct OVObjectRegistrar
{
    OVObjectRegistrar(const char* className, OVCreateFunction create)
    {
        registerObjectClass(className, create);
    }
};

// Raises OVErrC_DynamicCast with "Dynamic cast to <className> failed.".
int raiseCreateCastFailure(const char* className);

// The body of a create function for class T: a copy of source (which must be
// a T) or a new default T.
template <class T> int createObjectOf(OVObject** out, const OVObject* source, const char* className)
{
    if (!source) {
        *out = new T();
        return OVErrC_ok;
    }
    const T* typed = dynamic_cast<const T*>(source);
    if (!typed)
        return raiseCreateCastFailure(className);
    *out = new T(*typed);
    return OVErrC_ok;
}

// Writes a stored class's name once.  In the class's source file, inside
// namespace Omvari, OV_STORED_CLASS(OVDBUser) defines OVDBUser::create (a
// copy of source or a new object, for the class registry) and
// OVDBUser::initClassId, and registers the class under its name during
// static initialisation.
#define OV_STORED_CLASS(Class)                                                                     \
    int Class::create(OVObject** out, const OVObject* source)                                      \
    {                                                                                              \
        return createObjectOf<Class>(out, source, #Class);                                         \
    }                                                                                              \
    void Class::initClassId()                                                                      \
    {                                                                                              \
        identifyClass(#Class, &Class::create);                                                     \
    }                                                                                              \
    static const OVObjectRegistrar ovRegistrarOf##Class(#Class, &Class::create)

} // namespace Omvari

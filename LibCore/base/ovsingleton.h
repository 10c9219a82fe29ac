// OVSingleton<T>: the lazily created process-wide instance of a class.
#pragma once

namespace Omvari {

// Base of every process-wide object (error registry, application, parameter
// store, ...).  The instance pointer and owned flag are constant-initialised,
// so instance() is safe to call from static initialisers of any module.
template <class T> class OVSingleton
{
public:
    virtual ~OVSingleton() = default;

    // The installed instance; when none is installed, a default-constructed T
    // is installed as owned.  Should T's constructor install an instance itself,
    // that one is kept and returned.
    static T* instance()
    {
        if (s_instance)
            return s_instance;
        T* created = new T();
        if (s_instance)
            return s_instance;
        s_instance = created;
        s_owned = true;
        return s_instance;
    }

    // Installs object only when no instance is installed yet.
    static void setInstance(T* object, bool owned)
    {
        if (s_instance)
            return;
        s_instance = object;
        s_owned = owned;
    }

    // Forgets the installed instance, deleting it when it is owned.  The
    // application object calls this for the registries it owns at its end.
    static void destroyInstance()
    {
        T* old = s_instance;
        const bool owned = s_owned;
        s_instance = nullptr;
        s_owned = false;
        if (owned)
            delete old;
    }

    static bool isOwned() { return s_owned; }
    // The installed instance, or null; never creates one.
    static T* current() { return s_instance; }

private:
    static inline T* s_instance = nullptr;
    static inline bool s_owned = false;
};

} // namespace Omvari

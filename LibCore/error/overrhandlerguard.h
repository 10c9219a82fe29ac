// OVErrHandlerGuard: an error handler installed for the length of a scope.
#pragma once

namespace Omvari {

class OVErrHandler;

// Adds the handler to the registry on construction and removes it on
// destruction, also when the scope is left by an exception; the registry
// deletes it then when the handler manages its deletion.
class OVErrHandlerGuard
{
public:
    explicit OVErrHandlerGuard(OVErrHandler* handler);
    ~OVErrHandlerGuard();
    OVErrHandlerGuard(const OVErrHandlerGuard&) = delete;
    OVErrHandlerGuard& operator=(const OVErrHandlerGuard&) = delete;

    OVErrHandler* handler() const { return m_handler; }

private:
    OVErrHandler* m_handler; // installed while the guard lives
};

} // namespace Omvari

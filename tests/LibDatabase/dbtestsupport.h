// Helpers shared by the stored-object tests: raised-error capture and text forms.
#pragma once

#include "LibCore/error/overror.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"

#include <memory>
#include <sstream>
#include <string>

namespace OvDbTest {

using namespace Omvari;

// What a call raised: the code and details of the error it threw, or of the
// newest pending error when the call returned one; code -1 when none.  Every
// pending error is popped afterwards.
struct Raised
{
    int code = -1;
    std::string details;
};

template <class F> Raised catchRaised(F&& call)
{
    Raised raised;
    try {
        call();
        if (OVError::instance()->hasPendingError()) {
            raised.code = OVError::instance()->pendingCode();
            raised.details = OVError::instance()->pendingAspect(0);
        }
    } catch (const OVErrDetails& error) {
        raised.code = error.code();
        raised.details = error.aspect(0);
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return raised;
}

inline std::string textOf(const OVObject& object, int flags = 0)
{
    std::ostringstream out;
    object.writeObject(out, flags);
    return out.str();
}

// A new object of the class named in the text; null when none of type T.
template <class T> std::unique_ptr<T> readAs(const std::string& text)
{
    OVObject* object = nullptr;
    createFromText(text, &object, 0);
    std::unique_ptr<OVObject> owner(object);
    if (!dynamic_cast<T*>(object))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(owner.release()));
}

} // namespace OvDbTest

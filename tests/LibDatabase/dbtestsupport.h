// Helpers shared by the stored-object tests: raised-error capture and text forms.
#pragma once

#include "LibCore/error/overror.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/common/raisedcapture.h"

#include <memory>
#include <sstream>
#include <string>

namespace OvDbTest {

using namespace Omvari;

using OvTest::catchRaised;
using OvTest::Raised;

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

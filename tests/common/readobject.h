// Reading one stored object back from its text form in tests.
#pragma once

#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"

#include <memory>
#include <string>

namespace OvTest {

// A new object of the class named in the text; null when none of type T was
// created.
template <class T> std::unique_ptr<T> readAs(const std::string& text)
{
    Omvari::OVObject* object = nullptr;
    Omvari::createFromText(text, &object, 0);
    std::unique_ptr<Omvari::OVObject> owner(object);
    if (!dynamic_cast<T*>(object))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(owner.release()));
}

} // namespace OvTest

// A stored object's text form in tests, and reading an object back from it.
#pragma once

#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace OvTest {

// The object's text form; a failed write fails the test.
inline std::string textOf(const Omvari::OVObject& object, int flags = 0)
{
    std::ostringstream out;
    EXPECT_EQ(object.writeObject(out, flags), Omvari::OVErrC_ok);
    return out.str();
}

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

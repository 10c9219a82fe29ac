// An object's dump as a text, for dumps that show nested objects as values.
#pragma once

#include "LibCore/debug/ovdump.h"

#include <sstream>
#include <string>

namespace Omvari {

template <class T> std::string dumpToText(const T& object)
{
    std::ostringstream text;
    dumpObject(text, object);
    return text.str();
}

} // namespace Omvari

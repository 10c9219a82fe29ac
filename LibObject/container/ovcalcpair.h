// OVCalcPair<T>: a value as entered and as calculated, with an explanation of the calculated value.
#pragma once

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovsrl.h"

#include <istream>
#include <ostream>
#include <string>

namespace Omvari {

// Only orig is stored, as one tagged value under the member's own tag; calc
// and notes live in memory and are filled by the calculations.  Reading sets
// calc equal to orig, so a freshly read value shows as calculated until the
// next calculation.  A plain value without virtual functions: every loaded
// entry holds several.
template <class T> class OVCalcPair
{
public:
    // Title "OVCalcPair", followed by a blank and name when name is not empty.
    std::ostream& dump(std::ostream& os, int indent, const std::string& name) const
    {
        OVDump d(name.empty() ? std::string("OVCalcPair") : "OVCalcPair " + name, os, indent);
        OV_DUMP(d, orig);
        OV_DUMP(d, calc);
        OV_DUMP(d, notes);
        return os;
    }

    // Reads or writes orig through the owner's value helper.  A missing tag
    // leaves orig unchanged (a success status) and calc is still set from it.
    int serialise(OVObject& owner, std::istream* in, std::ostream* out, const std::string& prefix,
        const std::string& tag)
    {
        OVSrlValue<T> serialiser(&orig);
        try {
            OV_CHECK(owner.serialiseValue(in, out, prefix, tag, serialiser));
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
        if (in)
            calc = orig;
        return OVErrC_ok;
    }

    T orig {}; // as entered or stored
    T calc {}; // as calculated; what displays and scheduling use
    std::string notes; // explanation of calc; empty when none is needed
};

} // namespace Omvari

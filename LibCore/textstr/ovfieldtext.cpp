// Field labels and the quoted head of a refused text.
#include "LibCore/textstr/ovfieldtext.h"

#include "LibCore/textstr/ovtextstr.h"

#include <algorithm>

namespace Omvari {

namespace {

// Enough for any date, length or number a person types, and a line's worth of a paste.
constexpr std::size_t quotedCharacters = 60;

} // namespace

std::string fieldLabel(const std::string& tag)
{
    std::string label = tag;
    std::replace(label.begin(), label.end(), '_', ' ');
    return label;
}

std::string refusedValueText(const std::string& text)
{
    std::size_t leftOut = 0;
    std::string head = textHead(text, quotedCharacters, leftOut);
    if (leftOut)
        head += "... (and " + std::to_string(leftOut) + " more characters)";
    return head;
}

} // namespace Omvari

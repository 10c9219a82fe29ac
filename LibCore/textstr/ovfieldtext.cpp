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

std::string refusalText(
    const std::string& field, const std::string& text, const char* kind, const std::string& why)
{
    const std::string shown = refusedValueText(text);
    if (why.empty())
        return field + ": Invalid " + kind + " value: " + shown;
    return field + ": " + shown + " is no " + kind + ": " + why;
}

} // namespace Omvari

// OVTypedNumber: the one reader of numbers that people type, under a locale's separators.
#pragma once

#include <string>

namespace Omvari {

// The two characters (UTF-8 texts) a locale writes numbers with.
struct OVNumberSeparators
{
    std::string m_decimal; // the decimal point, such as ","
    std::string m_group; // stands between groups of three digits, such as "."; empty for none
};

// Every field that takes a typed number reads it here, so that a text reads the same in each of
// them: as the locale writes it, or refused with a reason that says how to write it.  Stored
// texts are in the C form and never come this way.
class OVTypedNumber
{
public:
    // Reads text (blanks around it, a sign in front and an exponent after allowed) as:
    // - the locale's form: the decimal point is separators.m_decimal; the group separator
    //   stands only in the whole part, between groups of exactly three digits after a first
    //   group of one to three digits that does not begin with 0 ("1.000", "12.345,5").  Where
    //   the locale groups with a no-break space, a plain space and the other no-break space
    //   count as it too: people type them, and a space means nothing else inside a number.
    // - else, where the decimal point is not '.', the C form with a '.' ("0.5", "50.5"), but
    //   only when the text cannot be a grouping of thousands by a dot ("1.000" under a locale
    //   that groups with a space could mean 1 or 1000, and is refused).  Under a locale that
    //   groups with '.', "2.500" is that locale's own writing of 2500, as the program shows
    //   2500 there, and so reads as 2500: refusing it would refuse a field's own text, and the
    //   fields that take small numbers (a percentage, hours of a day) refuse 2500 by range.
    // value is set only when the text is read; reason (when given) says how to write a number
    // when the text is one written otherwise (digits and separators only), else is left.
    static bool read(const std::string& text, const OVNumberSeparators& separators, double& value,
        std::string* reason = nullptr);

    // How to write a number under separators, as a refusal's reason ends.
    static std::string howToWrite(const OVNumberSeparators& separators);
};

} // namespace Omvari

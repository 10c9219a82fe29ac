// ItemDateMove: where Postpone puts one date of a time item: a date, an offset or a typed text.
#pragma once

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovslotoffset.h"

#include <string>

namespace Omvari {

// One date's new place as Postpone is given it.  A date the caller holds travels as a date
// (valid date), a move it knows as a value as an offset (byOffset), and only what the user typed
// as text, read after the present date (DiaryEntry::readItemDate): a date held at a code that
// can no longer be typed still moves, and one handed back untouched stays.  Neither a date nor
// an offset: the text, empty for none.
struct ItemDateMove
{
    std::string text;
    OVDate date = OVDate::nullDate();
    OVSlotOffset offset;
    bool byOffset = false;

    // Whether it moves nothing: no date, no offset, no text.
    bool isNone() const { return !date.isValid() && !byOffset && text.empty(); }

    static ItemDateMove typed(const std::string& text)
    {
        ItemDateMove move;
        move.text = text;
        return move;
    }
    static ItemDateMove to(const OVDate& date)
    {
        ItemDateMove move;
        move.date = date;
        return move;
    }
    static ItemDateMove by(const OVSlotOffset& offset)
    {
        ItemDateMove move;
        move.offset = offset;
        move.byOffset = true;
        return move;
    }
};

} // namespace Omvari

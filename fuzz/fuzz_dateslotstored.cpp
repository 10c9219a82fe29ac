// Fuzzes the stored-form readers of date slots and progress values: no crash,
// a slot of ordinary dates writes back and reads again equal, and the direct
// readers of a member's text agree with the stream wherever they take it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovprogress.h"

using namespace Omvari;

namespace {
bool isOrdinary(const OVDate& date)
{
    return date.getYear() > -10000 && date.getYear() < 100000;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    OVDateSlot slot;
    OVProgress progress;
    in >> slot;
    in.clear();
    in >> progress;

    std::ostringstream out;
    out << slot << ';' << progress;
    std::istringstream again(out.str());
    OVDateSlot slotAgain;
    OVProgress progressAgain;
    again >> slotAgain;
    if (again.get() != ';')
        std::abort();
    again >> progressAgain;
    if (isOrdinary(slot.getStart()) && isOrdinary(slot.getEnd()) && slotAgain != slot)
        std::abort();
    // Eight digits of days is all the duration form holds.
    const int days = progress.getDuration().getDays();
    if (days > -10000000 && days < 100000000
        && progressAgain.getDuration() != progress.getDuration())
        std::abort();
    // The direct readers decline what they do not read exactly as the stream.
    const auto written = [](const auto& value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    OVDateSlot directSlot;
    if (parseSrlText(text, directSlot)) {
        std::istringstream alone(text);
        OVDateSlot streamed;
        alone >> streamed;
        if (written(directSlot) != written(streamed))
            std::abort();
    }
    OVProgress directProgress;
    if (parseSrlText(text, directProgress)) {
        std::istringstream alone(text);
        OVProgress streamed;
        alone >> streamed;
        if (written(directProgress) != written(streamed)
            || directProgress.getRemaining() != streamed.getRemaining())
            std::abort();
    }
    (void)slot.getDuration();
    OVDateSlot other(OVDate(2024, 0, 0, 0, 0, 0, 0, 0), OVDate(2024, 5, 0, 0, 0, 0, 0, 0));
    OVDateSlot removed, after;
    (void)slot.cut(other, removed, after);
    (void)slot.merge(other, true);
    return 0;
}

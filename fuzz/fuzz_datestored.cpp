// Fuzzes the stored-form readers of dates and durations, on a machine in a zone the input picks:
// no crash, a date read holds an explicit zone, and what they read writes back and reads again
// equal; a date on a day its clocks change, stored in digits or as a date text, reads back as its
// instant.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "fuzz/machinezones.h"

using namespace Omvari;

namespace {
template <class T> T readBack(const std::string& text)
{
    std::istringstream in(text);
    T value;
    in >> value;
    return value;
}

template <class T> std::string written(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

namespace {
// The instant the last bytes pick on a day the machine's clocks change, in the machine's zone
// and in the zones either side of the change, written in digits and as a quoted stored text.
void checkChangeDay(const std::uint8_t* data, std::size_t size)
{
    std::int64_t instant = 0;
    if (!OvFuzz::instantOnChangeDay(data, size, instant))
        return;
    for (const int zone :
        { OVZoneLocal, localZoneAt(instant - 86400), localZoneAt(instant + 86400) }) {
        OVDate date;
        date.setTimeT(instant, zone);
        const std::string quoted = '"' + formatDate(date, storedDateTimeFormat) + '"';
        if (readBack<OVDate>(written(date)) != date
            || readBack<OVDate>(quoted).toTimeT() != instant)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    OvFuzz::pickMachineZone(size > 0 ? data[size - 1] : 0);

    std::istringstream in(text);
    OVDate date;
    OVDuration duration;
    // A date followed by a duration, as a stored slot-like value holds them.
    in >> date >> duration;
    if (!isExplicitTimeZone(date.getTimeZone()))
        std::abort();
    if (readBack<OVDate>(written(date)) != date && date.getYear() > -10000
        && date.getYear() < 100000)
        std::abort();
    if (readBack<OVDuration>(written(duration)) != duration && duration.getDays() > -10000000
        && duration.getDays() < 100000000)
        std::abort();
    (void)(date - OVDate(2024, 0, 0, 0, 0, 0, 0, 0));
    (void)(date + duration);
    checkChangeDay(data, size);
    return 0;
}

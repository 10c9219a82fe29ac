// Date texts under a zone preference: the program's own texts read back as the instants they show.
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "tests/LibDate/datetextfixture.h"

#include <string>

namespace {

using namespace Omvari;

using DateZoneTest = DateTextTest;

// Every text the program writes for a date leaves out the machine's zone only.  Read in the zone
// it was shown in (shownZone), or stored and read in the machine's, it gives back its instant
// under every zone preference, on a machine in universal time and in Berlin, winter and summer:
// what a field shows and the stored form of what it stores never move a date.  A text typed into
// an empty field makes a date in the preference's zone.
TEST_F(DateZoneTest, OwnTextsReadBackAsTheirInstantsUnderEveryZonePreference)
{
    OVLocale& locale = OVLocale::instance();
    const char* const shownForms[] = { "", "%E %T", "%A %d %B %Y %H:%M:%S %z" };
    for (const char* machine : { "UTC0", tzBerlin }) {
        const ZoneScope zone(machine);
        locale.setDefaultLocale(true);
        locale.set24HourClock(true);
        for (const int preference : { OVZoneLocal, 36000, -57600 }) {
            locale.setTimeZone(preference);
            const OVDate dates[] = {
                local(2024, 3, 15, 18, 0, 0),
                local(2024, 7, 15, 18, 30, 5),
                inZone(36000, 2024, 3, 15, 18, 0, 0),
                inZone(-57601, 2024, 7, 15, 23, 59, 59),
                inZone(0, 2024, 12, 31, 23, 0, 0),
            };
            for (const OVDate& date : dates) {
                const std::string stored = date.format(storedDateTimeFormat);
                SCOPED_TRACE(std::string(machine) + ", preference " + std::to_string(preference)
                    + ", " + stored);
                EXPECT_EQ(parseDate(stored, nullptr, nullptr, OVZoneLocal) - date, OVDuration());
                for (const char* form : shownForms) {
                    const std::string shown = date.format(form);
                    const OVDate typed
                        = parseTypedDate(shown, nullptr, nullptr, nullptr, shownZone(date));
                    EXPECT_EQ(typed - date, OVDuration()) << shown;
                    EXPECT_EQ(
                        parseDate(shown, nullptr, nullptr, shownZone(date)) - date, OVDuration())
                        << shown;
                }
            }
            const OVDate made = parseTypedDate(
                "2024-03-15 18:00", nullptr, nullptr, nullptr, shownZone(OVDate::infinite()));
            EXPECT_EQ(made - OVDate(2024, 2, 14, 18, 0, 0, 0, preference), OVDuration());
        }
        locale.setTimeZone(OVZoneLocal);
    }
}

} // namespace

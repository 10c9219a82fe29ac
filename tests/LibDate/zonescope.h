// Test helper: runs a scope under a chosen TZ and restores the process's zone and locale.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"

namespace Omvari {

// Daylight-saving rules written as POSIX TZ strings, so no zone database is needed.
constexpr const char* tzBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* tzNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* tzKolkata = "IST-5:30";
constexpr const char* tzSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
// East of +12:00: New Zealand in summer (+13:00), Chatham (+12:45, +13:45 in summer), Tonga and
// Kiritimati (+13:00 and +14:00 all year).
constexpr const char* tzAuckland = "NZST-12NZDT,M9.5.0,M4.1.0/3";
constexpr const char* tzChatham = "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45";
constexpr const char* tzTonga = "<+13>-13";
constexpr const char* tzKiritimati = "<+14>-14";
// Lord Howe Island: half an hour of daylight saving on a standard offset of +10:30.
constexpr const char* tzLordHowe = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";
// St John's: a standard offset of -03:30 with an hour of daylight saving.
constexpr const char* tzStJohns = "NST3:30NDT,M3.2.0,M11.1.0";
// No daylight saving on an offset another zone has in one season: Lagos (+01:00, Berlin's
// winter), Brisbane (+10:00, Sydney's winter).
constexpr const char* tzLagos = "WAT-1";
constexpr const char* tzBrisbane = "AEST-10";
// Daylight saving below the standard offset: Dublin's winter (GMT under a standard +01:00), and
// Casablanca's clocks an hour back for Ramadan, written as a yearly rule that keeps 2026's
// Sundays of the change (15 February to 22 March).
constexpr const char* tzDublin = "IST-1GMT0,M10.5.0,M3.5.0/1";
constexpr const char* tzCasablanca = "<+01>-1<+00>0,M2.3.0/3,M3.4.0/2";
// London: the later hour of the repeated one is the standard one, as in most zones.
constexpr const char* tzLondon = "GMT0BST,M3.5.0/1,M10.5.0";
// Clocks that change at midnight: Santiago goes back at the end of the first Saturday of April
// (its last hour repeats) and forward at the end of the first Saturday of September (Sunday
// begins at 01:00); Tehran in 2021 went forward as 22 March began and back as 21 September ended.
constexpr const char* tzSantiago = "<-04>4<-03>,M9.1.6/24,M4.1.6/24";
constexpr const char* tzTehran2021 = "<+0330>-3:30<+0430>,J81/0,J265/0";

// Whether the machine's zone database (tzdata) holds the zone of that name: a zone whose history
// no POSIX rule can write (a day skipped, an offset changed) comes from it, and TZ naming a zone
// it lacks is silently universal time.
inline bool hasZoneData(const std::string& name)
{
    const char* dir = std::getenv("TZDIR");
    const std::string path = std::string(dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    return access(path.c_str(), R_OK) == 0;
}

// Sets TZ, re-reads the locale's system defaults, and undoes both at the end.
class ZoneScope
{
public:
    explicit ZoneScope(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_hadTz = old != nullptr;
        if (m_hadTz)
            m_oldTz = old;
        apply(tz);
    }
    ~ZoneScope() { apply(m_hadTz ? m_oldTz.c_str() : nullptr); }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    static void apply(const char* tz)
    {
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        rereadMachineZone();
        OVLocale::instance().setDefaults();
    }

    bool m_hadTz = false;
    std::string m_oldTz;
};

} // namespace Omvari

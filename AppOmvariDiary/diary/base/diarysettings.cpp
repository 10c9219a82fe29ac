// DiarySettings: defaults, stored form, look-ahead date and refresh from the user's parameters.
#include "AppOmvariDiary/diary/base/diarysettings.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {

// Keeps one plan's settings in a private Impl whose member initialisers are the defaults, so the
// constructor and setDefaults() give the same state. Values then arrive through serialise(), the
// setters or refresh(), which overwrites the look-ahead and the reminder time. A setter that
// changes something calls touch(); serialise(), setDefaults() and refresh() do not call it here.
// getLookaheadDate() turns the look-ahead text into a date counted from now.
const char* const defaultLookahead = "1 year";
// The horizon every recalculation step schedules over, whatever the file held.
const char* const refreshedLookahead = "9 months ";
constexpr double defaultWorkHours = 24.0;
constexpr int defaultSortOrder = 0;
constexpr int defaultDaySortOrder = 2;
constexpr int defaultReminderTime = 15;

} // namespace

struct DiarySettings::Impl
{
    std::string m_lookahead = defaultLookahead; // scheduling horizon after now, as date text
    double m_workHours = defaultWorkHours; // hours of one working day
    int m_sortOrder = defaultSortOrder; // entry tree order, 0 to 6
    int m_daySortOrder = defaultDaySortOrder; // day view order: 2 by time, 0 by type
    int m_reminderTime = defaultReminderTime; // minutes before an appointment; not stored
    bool m_isSetUp = false; // the first-run set-up has been done
};

DiarySettings::DiarySettings()
    : impl(std::make_unique<Impl>())
{
}

// Makes a second Impl from the other's values, so a later change to either object does not show in
// the other.
DiarySettings::DiarySettings(const DiarySettings& other)
    : OVDBObjectChild<DiaryBase>(other)
    , impl(std::make_unique<Impl>(*other.impl))
{
}

DiarySettings& DiarySettings::operator=(const DiarySettings& other)
{
    // Assigns into the existing Impl instead of replacing it, so a reference obtained from
    // getLookahead() stays bound to this object's string and reads the new text.
    if (this != &other)
        *impl = *other.impl;
    return *this;
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
DiarySettings::~DiarySettings() = default;

void DiarySettings::setDefaults()
{
    *impl = Impl();
}

int DiarySettings::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // The owning plan does the reading and writing, so the settings must be attached to one before
    // this call.
    DiaryBase* owner = get_parent();
    if (!owner)
        return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", "Settings without a plan.");
    try {
        OV_CHECK(owner->serialiseString(in, out, prefix, "LA", impl->m_lookahead, false));
        // The wrapper holds the member's address, so one call serves both directions. Reading
        // bypasses setWorkHours() and so does not reach its touch() or its locale update.
        OVSrlValue<double> workHours(&impl->m_workHours);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "WH", workHours));
        OVSrlValue<int> sortOrder(&impl->m_sortOrder);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "S", sortOrder));
        OVSrlValue<int> daySortOrder(&impl->m_daySortOrder);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "DS", daySortOrder));
        OVSrlValue<bool> isSetUp(&impl->m_isSetUp);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "SU", isSetUp));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& DiarySettings::dump(std::ostream& os, int indent) const
{
    OVDump d("DiarySettings", os, indent);
    OV_DUMP(d, impl->m_lookahead);
    OV_DUMP(d, impl->m_workHours);
    OV_DUMP(d, impl->m_sortOrder);
    OV_DUMP(d, impl->m_daySortOrder);
    OV_DUMP(d, impl->m_reminderTime);
    OV_DUMP(d, impl->m_isSetUp);
    return d.base<OVDBObjectChild<DiaryBase>>(*this);
}

void DiarySettings::getLookaheadDate(OVDate& out) const
{
    // The empty text needs its own case because "now +" alone names no duration. The default "1
    // year" gives "now +1 year".
    const std::string text
        = impl->m_lookahead.empty() ? std::string("now +1 Year") : "now +" + impl->m_lookahead;
    out = OVDate::fromText(text);
}

int DiarySettings::refresh()
{
    impl->m_lookahead = refreshedLookahead;
    const std::string reminder = OVParam::instance()->systemValue(DiaryKeyword::ReminderTime);
    // The initial 15 minutes lasts only until the first refresh(); from then on an empty parameter
    // means 0.
    impl->m_reminderTime = textToInt(reminder, 0);
    return OVErrC_ok;
}

const std::string& DiarySettings::getLookahead() const
{
    return impl->m_lookahead;
}

double DiarySettings::getWorkHours() const
{
    return impl->m_workHours;
}

int DiarySettings::getSortOrder() const
{
    return impl->m_sortOrder;
}

int DiarySettings::getDaySortOrder() const
{
    return impl->m_daySortOrder;
}

int DiarySettings::getReminderTime() const
{
    return impl->m_reminderTime;
}

bool DiarySettings::isSetUp() const
{
    return impl->m_isSetUp;
}

void DiarySettings::setSortOrder(int order)
{
    // An equal value returns before touch(), so setting the same order again does not count as a
    // change to the plan.
    if (order == impl->m_sortOrder)
        return;
    impl->m_sortOrder = order;
    touch();
}

void DiarySettings::setDaySortOrder(int order)
{
    if (order == impl->m_daySortOrder)
        return;
    impl->m_daySortOrder = order;
    touch();
}

void DiarySettings::setSetUp(bool setUp)
{
    if (setUp == impl->m_isSetUp)
        return;
    impl->m_isSetUp = setUp;
    touch();
}

void DiarySettings::setLookahead(const std::string& lookahead)
{
    if (lookahead == impl->m_lookahead)
        return;
    impl->m_lookahead = lookahead;
    touch();
}

void DiarySettings::setWorkHours(double hours)
{
    if (hours == impl->m_workHours)
        return;
    impl->m_workHours = hours;
    // The locale is reached through its shared instance, so this value applies beyond this plan,
    // and the last plan to set it decides.
    OVLocale::instance().setHoursPerDay(hours);
    touch();
}

} // namespace Omvari

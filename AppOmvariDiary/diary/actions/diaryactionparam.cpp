// DiaryActionParam: the defaults, the owned prompter, the action texts and the dump.
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"

#include <cstdlib>

namespace Omvari {

struct DiaryActionParam::Impl
{
    OVIdList m_selectedId; // (entry id, sequence) pairs in selection order
    OVIdList m_selectedCmd; // first id: index of the selected command
    int m_userId = -1; // resource that a started session records for
    std::string m_userName; // resource named by "AddSession" and "ClearSession"
    OVDateSlot m_dayRange; // the calendar's day range
    std::string m_postponeStart; // new start text of "Postpone"
    std::string m_postponeEnd; // new end text of "Postpone"
    ItemDateMove m_postponeStartMove; // the new start of "Postpone", as text or value
    ItemDateMove m_postponeEndMove; // the new end, likewise
    std::string m_query; // query run by "Query"
    std::string m_fileName; // file of the exports and the import
    int m_depth = -1; // levels exported by "ExportTree"; -1 when not given
    std::vector<std::string> m_queryParam; // answers to the query's prompts
    std::string m_search; // text of "Find"
    OVDate m_date = OVDate::infinite(); // day of "AddSession" and "ClearSession"
    OVDuration m_duration; // length of "AddSession"
    // Why the texts of "AddSession" or "ClearSession" name no session; empty when they do.
    std::string m_sessionRefusal;
    bool m_completing = false; // the commands run as part of completing their task
    OVPrompter* m_prompter = nullptr; // owned; never shared with a copy

    // Every member but the prompter.
    void copyValues(const Impl& other)
    {
        m_selectedId = other.m_selectedId;
        m_selectedCmd = other.m_selectedCmd;
        m_userId = other.m_userId;
        m_userName = other.m_userName;
        m_dayRange = other.m_dayRange;
        m_postponeStart = other.m_postponeStart;
        m_postponeEnd = other.m_postponeEnd;
        m_postponeStartMove = other.m_postponeStartMove;
        m_postponeEndMove = other.m_postponeEndMove;
        m_query = other.m_query;
        m_fileName = other.m_fileName;
        m_depth = other.m_depth;
        m_queryParam = other.m_queryParam;
        m_search = other.m_search;
        m_date = other.m_date;
        m_duration = other.m_duration;
        m_sessionRefusal = other.m_sessionRefusal;
        m_completing = other.m_completing;
    }
};

namespace {

// How much of a script's text a refusal shows: enough to find it in the script.
constexpr std::size_t shownTextBytes = 60;

// A script's text as a refusal shows it, between quotes.
std::string shownText(const std::string& text)
{
    return "\"" + visibleText(text, true, false, shownTextBytes) + "\"";
}

// The day of a session as a script wrote it, read exactly: a day out of its month, a weekday
// not its date's or a text that is no date is refused, never carried into another day; so is
// an empty one, which names no day.  A text without a zone is read in the machine's, as a
// field's own text (OVGet) leaves out only that one.  The answer is why, or empty.
std::string readSessionDate(const std::string& caption, const std::string& text, OVDate& out)
{
    std::string why;
    out = OVDate::readTyped(text, nullptr, nullptr, &why, OVZoneLocal);
    if (out.isValid())
        return std::string();
    return caption + ": " + shownText(text) + " is no date" + (why.empty() ? "" : ": " + why) + ".";
}

// The length of a session as a script wrote it; a text that is no length is refused rather
// than read as a length it does not say.  The answer is why, or empty.
std::string readSessionLength(const std::string& text, OVDuration& out)
{
    std::string why;
    out = OVDuration();
    if (OVDuration::readTyped(text, out, &why))
        return std::string();
    return "Add Session: " + shownText(text) + " is no length" + (why.empty() ? "" : ": " + why)
        + ".";
}

// The decimal integer at the start of text; 0 when it starts with none.
int leadingInteger(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

DiaryActionParam::DiaryActionParam()
    : impl(std::make_unique<Impl>())
{
}

DiaryActionParam::DiaryActionParam(const OVIdList& selectedIds, const OVIdList& selectedCmds,
    int userId, const OVDateSlot& dayRange, OVPrompter* prompter)
    : DiaryActionParam()
{
    setContext(selectedIds, selectedCmds, userId, dayRange, prompter);
}

DiaryActionParam::DiaryActionParam(const DiaryActionParam& other)
    : OVActionParam(other)
    , impl(std::make_unique<Impl>())
{
    impl->copyValues(*other.impl);
}

DiaryActionParam& DiaryActionParam::operator=(const DiaryActionParam& other)
{
    if (this != &other)
        impl->copyValues(*other.impl);
    return *this;
}

DiaryActionParam::~DiaryActionParam()
{
    delete impl->m_prompter;
}

std::ostream& DiaryActionParam::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryActionParam", os, indent);
    d.addObject("impl->m_selectedId", impl->m_selectedId);
    d.addObject("impl->m_selectedCmd", impl->m_selectedCmd);
    OV_DUMP(d, impl->m_userId);
    OV_DUMP(d, impl->m_userName);
    d.addObject("impl->m_dayRange", impl->m_dayRange);
    OV_DUMP(d, impl->m_postponeStart);
    OV_DUMP(d, impl->m_postponeEnd);
    OV_DUMP(d, impl->m_query);
    OV_DUMP(d, impl->m_fileName);
    OV_DUMP(d, impl->m_depth);
    for (const std::string& value : impl->m_queryParam)
        d.add("impl->m_queryParam", value);
    OV_DUMP(d, impl->m_search);
    d.add("impl->m_date", impl->m_date);
    d.add("impl->m_duration", impl->m_duration.toText(true));
    OV_DUMP(d, impl->m_sessionRefusal);
    OV_DUMP(d, impl->m_completing);
    d.base<OVActionParam>(*this);
    return os;
}

void DiaryActionParam::setContext(const OVIdList& selectedIds, const OVIdList& selectedCmds,
    int userId, const OVDateSlot& dayRange, OVPrompter* prompter)
{
    impl->m_selectedId = selectedIds;
    impl->m_selectedCmd = selectedCmds;
    impl->m_userId = userId;
    impl->m_dayRange = dayRange;
    if (prompter == impl->m_prompter)
        return;
    delete impl->m_prompter;
    impl->m_prompter = prompter;
}

void DiaryActionParam::setFromAction(const std::string& action, const std::string& s1,
    const std::string& s2, const std::string& s3, const std::string& s4)
{
    if (action == "Postpone") {
        impl->m_postponeStart = s1;
        impl->m_postponeEnd = s2;
        impl->m_postponeStartMove = ItemDateMove::typed(s1);
        impl->m_postponeEndMove = ItemDateMove::typed(s2);
    } else if (action == "Query") {
        impl->m_queryParam.clear();
        impl->m_query = s1;
        for (const std::string* value : { &s2, &s3, &s4 }) {
            if (value->empty())
                break;
            impl->m_queryParam.push_back(*value);
        }
    } else if (action == "Find") {
        impl->m_search = s1;
    } else if (action == "AddSession") {
        const std::string date = readSessionDate("Add Session", s1, impl->m_date);
        const std::string length = readSessionLength(s2, impl->m_duration);
        impl->m_sessionRefusal = date.empty() ? length : date;
        impl->m_userName = s3;
    } else if (action == "ClearSession") {
        impl->m_sessionRefusal = readSessionDate("Clear Session", s1, impl->m_date);
        impl->m_userName = s2;
    } else if (action == "GoID") {
        impl->m_selectedId.clear();
        impl->m_selectedId.add(leadingInteger(s1), -1);
    } else if (action == "ExportQuery" || action == "ImportTasks") {
        impl->m_fileName = s1;
    } else if (action == "ExportTree") {
        impl->m_fileName = s1;
        impl->m_depth = s2.empty() ? -1 : leadingInteger(s2);
    }
}

const OVIdList& DiaryActionParam::getSelectedId() const
{
    return impl->m_selectedId;
}

OVIdList& DiaryActionParam::editSelectedId()
{
    return impl->m_selectedId;
}

const OVIdList& DiaryActionParam::getSelectedCmd() const
{
    return impl->m_selectedCmd;
}

void DiaryActionParam::setSelectedCmd(const OVIdList& selectedCmd)
{
    impl->m_selectedCmd = selectedCmd;
}

int DiaryActionParam::getSelectedCmdIndex() const
{
    return impl->m_selectedCmd.count() > 0 ? impl->m_selectedCmd.getFirstId() : -1;
}

int DiaryActionParam::getUserId() const
{
    return impl->m_userId;
}

const std::string& DiaryActionParam::getUserName() const
{
    return impl->m_userName;
}

void DiaryActionParam::setUserName(const std::string& name)
{
    impl->m_userName = name;
}

const OVDateSlot& DiaryActionParam::getDayRange() const
{
    return impl->m_dayRange;
}

const std::string& DiaryActionParam::getPostponeStart() const
{
    return impl->m_postponeStart;
}

const std::string& DiaryActionParam::getPostponeEnd() const
{
    return impl->m_postponeEnd;
}

const ItemDateMove& DiaryActionParam::getPostponeStartMove() const
{
    return impl->m_postponeStartMove;
}

const ItemDateMove& DiaryActionParam::getPostponeEndMove() const
{
    return impl->m_postponeEndMove;
}

void DiaryActionParam::setPostponeMoves(const ItemDateMove& start, const ItemDateMove& end)
{
    impl->m_postponeStartMove = start;
    impl->m_postponeEndMove = end;
    impl->m_postponeStart = start.text;
    impl->m_postponeEnd = end.text;
}

const std::string& DiaryActionParam::getQuery() const
{
    return impl->m_query;
}

const std::string& DiaryActionParam::getFileName() const
{
    return impl->m_fileName;
}

int DiaryActionParam::getDepth() const
{
    return impl->m_depth;
}

const std::vector<std::string>& DiaryActionParam::getQueryParam() const
{
    return impl->m_queryParam;
}

const std::string& DiaryActionParam::getSearch() const
{
    return impl->m_search;
}

const OVDate& DiaryActionParam::getDate() const
{
    return impl->m_date;
}

const OVDuration& DiaryActionParam::getDuration() const
{
    return impl->m_duration;
}

const std::string& DiaryActionParam::getSessionRefusal() const
{
    return impl->m_sessionRefusal;
}

OVPrompter* DiaryActionParam::getPrompter() const
{
    return impl->m_prompter;
}

bool DiaryActionParam::isCompleting() const
{
    return impl->m_completing;
}

void DiaryActionParam::setCompleting(bool completing)
{
    impl->m_completing = completing;
}

} // namespace Omvari

// DiaryMainQt's notification schemes and its answers to the manager's recalculation and
// notification hooks.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/base/ovcolour.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibObject/object/ovidlist.h"

namespace Omvari {

namespace {

// Which of the kind's three pictures a scheme shows.
enum SchemeIcon { AlertIcon, WarningIcon, DueIcon };

struct SchemeRow
{
    int id; // also the order of the list: higher ids first
    const char* name; // shown on the notifications page
    int response; // until the user stores another
    SchemeIcon icon;
    double red, green, blue; // per cent, fully opaque
};

// In the order the settings page lists them.
const SchemeRow planSchemes[] = {
    { 1000, "Database error", OVNotifyScheme::Alert, AlertIcon, 100, 0, 0 },
    { 900, "Item overdue", OVNotifyScheme::Alert, AlertIcon, 100, 0, 0 },
    { 800, "Clashing plans", OVNotifyScheme::Alert, AlertIcon, 100, 0, 0 },
    { 600, "Item urgent", OVNotifyScheme::Alert, WarningIcon, 100, 70, 0 },
    { 400, "Item delayed", OVNotifyScheme::ListOnly, DueIcon, 100, 100, 70 },
    { 700, "Reminder", OVNotifyScheme::Alert, WarningIcon, 100, 70, 0 },
    { 300, "Should start now", OVNotifyScheme::PopUp, DueIcon, 100, 100, 70 },
    { 500, "Over-spent time", OVNotifyScheme::PopUp, WarningIcon, 100, 70, 0 },
    { 200, "May over-spend", OVNotifyScheme::ListOnly, DueIcon, 100, 100, 70 },
};

const char* schemeIcon(SchemeIcon icon, bool project)
{
    switch (icon) {
    case AlertIcon:
        return project ? DiaryImage::ProjectAlert : DiaryImage::DiaryAlert;
    case WarningIcon:
        return project ? DiaryImage::ProjectWarning : DiaryImage::DiaryWarning;
    case DueIcon:
        break;
    }
    return project ? DiaryImage::ProjectDue : DiaryImage::DiaryDue;
}

} // namespace

int DiaryMainQt::installNotifySchemes()
{
    ui->notifyBar->hide();
    const bool project = Diary::isProject();
    OV_CHECK(attachNotifyBar(ui->notifyBar, std::string()));
    OVNotifyList* list = getNotifyList();
    for (const SchemeRow& row : planSchemes) {
        // The list replaces the default with the user's stored response.
        list->addScheme(new OVNotifyScheme(row.id, row.name, row.response,
            schemeIcon(row.icon, project), true, OVColour(row.red, row.green, row.blue, 100)));
    }
    return OVErrC_ok;
}

int DiaryMainQt::recalculated()
{
    if (!m_diary->hasChangedSince(impl->m_calendarUpdateCount) && !m_diary->needsCalendarUpdate())
        return OVErrC_ok;
    return fillCalendar();
}

int DiaryMainQt::fillCalendar()
{
    OVCalendar* calendar = m_calendarMgr->calendar();
    calendar->clearEntries();
    // The month grid holds the day and the week shown: its end is the
    // furthest any view looks.
    const OVDate horizon
        = DiaryDisplay::calendarHorizon(m_calendarMgr->monthQuery()->getRange().getEnd());
    // A failed fill keeps the old count, so that the next cycle fills again.
    OV_CHECK(
        m_diaryDisplay->fillCalendars(*calendar, impl->m_selected, m_qtData->getUser(), horizon));
    impl->m_calendarUpdateCount = m_diary->getLastChangeCount();
    impl->m_calendarHorizon = horizon;
    return OVErrC_ok;
}

int DiaryMainQt::fillCalendarAhead()
{
    if (!(m_calendarMgr->monthQuery()->getRange().getEnd() > impl->m_calendarHorizon))
        return OVErrC_ok;
    return fillCalendar();
}

OVCalendarMgrQt* DiaryMainQt::getCalendarMgr() const
{
    return m_calendarMgr.get();
}

int DiaryMainQt::addNotifications(OVNotifyList* list)
{
    OV_CHECK(m_diaryDisplay->collectNotifications(*list));
    return OVErrC_ok;
}

int DiaryMainQt::notificationTriggered(int id)
{
    if (id < 0)
        return OVErrC_ok;
    OVIdList selected;
    selected.add(id, 0);
    selected_ids(selected);
    impl->m_pendingEdit.add(id, -1);
    OV_CHECK(editNext(false));
    OV_CHECK(update());
    return OVErrC_ok;
}

int DiaryMainQt::selectNotified(OVIdList* ids)
{
    if (ids)
        selected_ids(*ids);
    return OVErrC_ok;
}

int DiaryMainQt::notificationContext(QPoint point, int id)
{
    id_context(id, point, this);
    return OVErrC_ok;
}

} // namespace Omvari

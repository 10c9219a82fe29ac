// OVDayViewQt: the calendar entries of one day as linked rich text.
#pragma once

#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include <string>

class QUrl;

namespace Omvari {

class OVCalendar;
class OVCalendarEntry;
class OVCalendarQuery;
class OVDate;
class OVDateSlot;
class OVMarkupPage;

// View modes: 0 the day view, 1 a pane of the week view, 2 a cell of the
// month view; an entry shows where its view type is at least the mode.
// Links: "Day=<date>" on the heading (the locale's day format with the
// year in full, so it reads back in the right century) and
// "Id=<id>,<sequence>" on an entry's summary.
class OVDayViewQt : public OVTextBrowserQt
{
    Q_OBJECT

public:
    explicit OVDayViewQt(QWidget* parent = nullptr);
    ~OVDayViewQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Renders query's day into browser; the scroll position is kept when the
    // same day is shown again.  OVErrC_ok.
    static int refresh(QTextBrowser* browser, OVCalendarQuery* query, OVCalendar* calendar,
        bool groupResults, int viewMode, const OVDate& currentDate);
    static std::string buildHtml(OVCalendarQuery* query, OVCalendar* calendar,
        const std::string& headingFormat, int viewMode, bool touchMonth, bool dayMode,
        bool touchHeading, bool groupResults);
    static void addEntryParagraph(OVCalendarQuery* query, const OVCalendarEntry* entry,
        OVMarkupPage* page, bool touchMonth, bool dayMode, bool withImage);
    // "S - E - ", "S - ... - ", "... - E - ", or empty for a whole day.
    static std::string timeText(const OVDateSlot& time, const OVDateSlot& day);

signals:
    void selectId(int id, int sequence);
    void contextId(int id, const QPoint& point, QWidget* widget);
    void dateSelected(const Omvari::OVDate& date);

public slots:
    void urlClicked(const QUrl& link);
    void urlContext(const QString& anchor, const QPoint& pos);
};

} // namespace Omvari

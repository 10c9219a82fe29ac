// The day view.
#include "LibDateQt/ovdayviewqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/calendar/ovcalendarreporter.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovqtdate.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkupimage.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>

#include <cstdlib>

namespace Omvari {

namespace {

// Renders one day's query results as HTML and turns clicks in that HTML back into ids and dates.
// refresh has buildHtml assemble a markup page, with addEntryParagraph adding an entry and
// timeText its times, then loads the result into the browser it was given. It is static and takes
// the browser as an argument, so the week and month views use it for their own panes. The links
// written while building are parsed by urlClicked and urlContext through splitLink, so both sides
// have to change together.
constexpr int defaultZone = 90002;

// The day a range stands for: its start plus a margin that clears a change
// of daylight saving at midnight.
OVDate dayOf(const OVDateSlot& range)
{
    return range.getStart() + OVDuration(4000);
}

// The date is taken by value, so changing its zone leaves the caller's date alone. Start and end
// are thus both written in the same zone, whatever zone they carried.
std::string shownTime(OVDate date)
{
    date.setTimeZone(defaultZone);
    return date.format("%t");
}

// Splits a link at its first "=" into key and value.
void splitLink(const std::string& link, std::string& key, std::string& value)
{
    // For example, "Id=12,3" gives the key "Id" and the value "12,3", and a later "=" stays in the
    // value. Without "=" the key is empty, which neither handler recognises, so such a link does
    // nothing.
    const std::size_t at = link.find('=');
    if (at == std::string::npos) {
        key.clear();
        value = link;
        return;
    }
    key = link.substr(0, at);
    value = link.substr(at + 1);
}

} // namespace

OVDayViewQt::OVDayViewQt(QWidget* parent)
    : OVTextBrowserQt(parent)
{
    connect(this, &QTextBrowser::anchorClicked, this, &OVDayViewQt::urlClicked);
    connect(this, &OVTextBrowserQt::contextRequested, this, &OVDayViewQt::urlContext);
}

OVDayViewQt::~OVDayViewQt() = default;

std::ostream& OVDayViewQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDayViewQt", os, indent);
    d.base<OVTextBrowserQt>(*this);
    return os;
}

int OVDayViewQt::refresh(QTextBrowser* browser, OVCalendarQuery* query, OVCalendar* calendar,
    bool groupResults, int viewMode, const OVDate& currentDate)
{
    // The scroll position and the old title have to be read before setHtml replaces the document
    // they belong to.
    const int position = browser->verticalScrollBar()->value();
    const OVDateSlot range = query->getRange();
    const QString title = toQString(dayOf(range).format("%D"));
    const bool sameDay = title == browser->documentTitle();
    const char* heading = viewMode == 0 ? "%A %E" : (viewMode == 1 ? "%a %E" : "%d");
    const bool touch = isTouchMode();
    // The flags follow from the mode: mode 0 sets only dayMode; with touch on, mode 1 sets only
    // touchHeading and mode 2 sets touchMonth and touchHeading. With touch off, modes 1 and 2 set
    // none of them.
    const std::string html = buildHtml(query, calendar, heading, viewMode, touch && viewMode == 2,
        viewMode == 0, touch && viewMode != 0, groupResults);
    browser->setHtml(toQString(html));
    // The title doubles as the record of which day is shown: the next refresh compares it with its
    // own to decide whether to keep the scroll position.
    browser->document()->setMetaInformation(QTextDocument::DocumentTitle, title);
    browser->verticalScrollBar()->setValue(sameDay ? position : 0);
    // Mode 0 keeps whatever style sheet it has. In the other modes the first match wins: yellow
    // when now lies in the range, both ends included, then white when the day's "%b" text equals
    // the current date's, otherwise light gray.
    if (viewMode == 1 || viewMode == 2) {
        const OVDate now = OVDate::now();
        const char* colour = "lightgray";
        if (!(now > range.getEnd()) && !(now < range.getStart()))
            colour = "yellow";
        else if (range.getStart().format("%b") == currentDate.format("%b"))
            colour = "white";
        browser->setStyleSheet(QString("QTextBrowser { background-color: %1 }").arg(colour));
    }
    return OVErrC_ok;
}

// Puts the heading first, then the entries in result order, then a titled section for each
// reporter that has something to report. The range comes from the query, so the reports cover the
// same day as the entries.
std::string OVDayViewQt::buildHtml(OVCalendarQuery* query, OVCalendar* calendar,
    const std::string& headingFormat, int viewMode, bool touchMonth, bool dayMode,
    bool touchHeading, bool groupResults)
{
    OVMarkupPage page(false);
    const OVDateSlot range = query->getRange();
    const OVDate day = dayOf(range);
    const int headingLevel = touchHeading ? 5 : 3;
    auto* heading = new OVMarkupParagraph();
    auto* date = new OVMarkupTextElement(day.format(headingFormat), false);
    // The anchor uses the full-year format instead of the visible heading's, because urlClicked
    // rebuilds the date from this text alone; a heading such as "%d" would not be enough.
    date->setAnchor("Day=" + day.format(fullYearDayFormat()));
    heading->addElement(date);
    heading->setHeaderLevel(headingLevel);
    page.addElement(heading);

    // A touch month cell takes at most result 0: with five results the loop runs once. The month
    // view passes groupResults as false, so this limit applies there.
    int results = query->getResultCount();
    if (touchMonth && !groupResults && results > 1)
        results = 1;
    for (int i = 0; i < results; ++i) {
        // Lower view types drop out first as the views get smaller: an entry of type 1 shows in
        // modes 0 and 1 but is skipped in mode 2.
        const OVCalendarEntry* entry = query->getResult(i);
        if (!entry || entry->getViewType() < viewMode)
            continue;
        addEntryParagraph(query, entry, &page, touchMonth, dayMode, true);
    }
    // A null calendar ends the loop before it starts, so a caller can leave the reports out.
    for (int i = 0; calendar && i < calendar->getReporterCount(); ++i) {
        OVCalendarReporter* reporter = calendar->getReporter(i);
        if (!reporter)
            continue;
        // The report is asked for before its title is built, so a reporter that returns null
        // leaves no title without a body.
        OVMarkupElement* report = reporter->createReport(range, dayMode);
        if (!report)
            continue;
        auto* title = new OVMarkupParagraph("", headingLevel, 0);
        title->addElement(new OVMarkupImage(reporter->getImage()));
        title->addElement(new OVMarkupTextElement("  " + reporter->getTitle(), false));
        page.addElement(title);
        page.addElement(report);
    }
    return OVHtmlRenderer::toHtml(page);
}

void OVDayViewQt::addEntryParagraph(OVCalendarQuery* query, const OVCalendarEntry* entry,
    OVMarkupPage* page, bool touchMonth, bool dayMode, bool withImage)
{
    auto* paragraph = new OVMarkupParagraph("", dayMode ? 4 : 6, 0);
    if (withImage)
        paragraph->addElement(new OVMarkupImage(entry->getImage()));
    // In a touch month cell the paragraph holds at most the image: no time, no summary and so no
    // "Id=" link to select.
    if (!touchMonth) {
        paragraph->addElement(
            new OVMarkupTextElement(timeText(entry->getTime(), query->getRange()), false));
        auto* summary = new OVMarkupTextElement(entry->getSummary(), false);
        if (entry->isHighlighted())
            summary->setForegroundColour("#ff0000");
        // An entry with a negative id gets no anchor, so its summary is plain text that cannot be
        // selected. Id 12 with sequence 3 becomes "Id=12,3".
        if (entry->getId() >= 0)
            summary->setAnchor("Id=" + std::to_string(entry->getId()) + ","
                + std::to_string(entry->getSequence()));
        paragraph->addElement(summary);
    }
    page->addElement(paragraph);
    // The details are added to the page after the paragraph, so they appear as text below the
    // entry, and only in day mode.
    if (dayMode && !touchMonth)
        page->addText(entry->getDetails());
}

// A time is written only when it falls strictly inside the day. For a day from 0:00 to 24:00, an
// entry from 22:00 the evening before to 9:00 has no start to show and gives "... - 9:00 - ".
// Equal start and end inside the day are written once, and the closing " - " separates the times
// from the summary that follows.
std::string OVDayViewQt::timeText(const OVDateSlot& time, const OVDateSlot& day)
{
    const OVDate start = time.getStart();
    const OVDate end = time.getEnd();
    const std::string s = start > day.getStart() ? shownTime(start) : std::string();
    const std::string e = end < day.getEnd() ? shownTime(end) : std::string();
    std::string text;
    if (!s.empty() && !e.empty())
        text = start == end ? s : s + " - " + e;
    else if (!s.empty())
        text = s + " - ...";
    else if (!e.empty())
        text = "... - " + e;
    if (!text.empty())
        text += " - ";
    return text;
}

// "Day" links become dateSelected and "Id" links become selectId; other keys are ignored.
void OVDayViewQt::urlClicked(const QUrl& link)
{
    std::string key;
    std::string value;
    splitLink(link.toString().toStdString(), key, value);
    if (key == "Day") {
        OVDate date;
        date.setText(value);
        emit dateSelected(date);
    } else if (key == "Id") {
        const std::size_t comma = value.find(',');
        const int id = std::atoi(value.substr(0, comma).c_str());
        // A link without a comma, such as "Id=12", gives id 12 and sequence -1. The substr above
        // also copes with it, since a count of npos takes the whole value.
        const int sequence
            = comma == std::string::npos ? -1 : std::atoi(value.substr(comma + 1).c_str());
        emit selectId(id, sequence);
    }
}

void OVDayViewQt::urlContext(const QString& anchor, const QPoint& pos)
{
    // The sender is passed on as the widget the point belongs to. A direct call has no sender and
    // ends here, so this slot works only through a signal from a text browser.
    auto* view = qobject_cast<QTextBrowser*>(sender());
    if (!view)
        return;
    std::string key;
    std::string value;
    splitLink(anchor.toStdString(), key, value);
    // atoi stops at the comma, so "12,3" gives 12; the sequence is dropped because contextId has
    // no place for it.
    if (key == "Id")
        emit contextId(std::atoi(value.c_str()), pos, view);
}

} // namespace Omvari

// The Start, End and Duration fields of a session, read as the user leaves each.
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"

#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovwallclock.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace Omvari {

namespace {

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

void addLine(std::string& lines, const std::string& line)
{
    if (!line.empty())
        lines += (lines.empty() ? "" : "\n") + line;
}

} // namespace

struct OVSlotFieldsQt::Field
{
    QLineEdit* edit = nullptr;
    std::string name; // as the reasons name it
    bool typed = false; // holds a value the user typed
    bool edited = false; // typed in since it was last read
    std::string refusal; // why the text typed does not read; the field holds no value then
};

struct OVSlotFieldsQt::Impl
{
    Field start;
    Field end;
    Field duration;
    OVDate m_start = OVDate::infinite(); // infinite when not given
    OVDate m_end = OVDate::infinite();
    OVDuration m_length; // meaningful while m_hasLength
    bool m_hasLength = false;
    std::string m_dateFormat; // how dates show
    bool m_keepLength = false; // a date typed alone moves the other date
};

OVSlotFieldsQt::OVSlotFieldsQt(QLineEdit* start, QLineEdit* end, QLineEdit* duration, Names names,
    std::string dateFormat, bool keepLength, QObject* parent)
    : QObject(parent)
    , impl(std::make_unique<Impl>())
{
    impl->start.edit = start;
    impl->start.name = std::move(names.start);
    impl->end.edit = end;
    impl->end.name = std::move(names.end);
    impl->duration.edit = duration;
    impl->duration.name = std::move(names.duration);
    impl->m_dateFormat = std::move(dateFormat);
    impl->m_keepLength = keepLength;
    watch(impl->start);
    watch(impl->end);
    watch(impl->duration);
}

OVSlotFieldsQt::~OVSlotFieldsQt() = default;

void OVSlotFieldsQt::watch(Field& field)
{
    connect(field.edit, &QLineEdit::textEdited, this, [&field]() { field.edited = true; });
    // Leaving the field, or Return in it, ends the edit; a field only
    // passed through holds what it held.
    connect(field.edit, &QLineEdit::editingFinished, this, [this, &field]() {
        if (!field.edited)
            return;
        read(field);
        workOutFree();
        showFree();
        emit fieldRead();
    });
}

void OVSlotFieldsQt::show(const OVDateSlot& slot, const OVDuration& length)
{
    Impl& m = *impl;
    for (Field* field : { &m.start, &m.end, &m.duration }) {
        field->typed = false;
        field->edited = false;
        field->refusal.clear();
    }
    m.m_start = slot.getStart().isValid() ? slot.getStart() : OVDate::infinite();
    m.m_end = slot.getEnd().isValid() ? slot.getEnd() : OVDate::infinite();
    m.m_length = length;
    m.m_hasLength = length != OVDuration();
    if (m.m_start.isValid() && m.m_end.isValid()) {
        m.m_hasLength = m.m_start <= m.m_end;
        m.m_length = m.m_hasLength ? m.m_end - m.m_start : OVDuration();
    }
    showFree();
}

void OVSlotFieldsQt::readEdited()
{
    Impl& m = *impl;
    bool any = false;
    for (Field* field : { &m.start, &m.end, &m.duration }) {
        if (field->edited) {
            read(*field);
            any = true;
        }
    }
    if (!any)
        return;
    workOutFree();
    showFree();
}

OVDateSlot OVSlotFieldsQt::slot() const
{
    return OVDateSlot(impl->m_start, impl->m_end);
}

bool OVSlotFieldsQt::isLengthAlone() const
{
    const Impl& m = *impl;
    return m.duration.typed && !m.m_start.isValid() && !m.m_end.isValid() && m.start.refusal.empty()
        && m.end.refusal.empty();
}

std::string OVSlotFieldsQt::fieldRefusal() const
{
    std::string lines;
    for (const Field* field : { &impl->start, &impl->end, &impl->duration })
        addLine(lines, field->refusal);
    return lines;
}

std::string OVSlotFieldsQt::refusal() const
{
    const Impl& m = *impl;
    std::string reasons = fieldRefusal();
    if (!reasons.empty())
        return reasons;
    if (!m.m_start.isValid() || !m.m_end.isValid())
        return std::string();
    if (m.m_end < m.m_start)
        return m.end.name + ": The session ends before it starts.";
    // Nothing rewrites a typed field, so three typed values may disagree:
    // the user says which one gives way.
    const OVDuration between = m.m_end - m.m_start;
    if (m.start.typed && m.end.typed && m.duration.typed && m.m_length != between)
        return m.duration.name + ": " + fromQString(m.duration.edit->text())
            + " is not the time from " + m.start.name + " to " + m.end.name + " ("
            + between.toText(true) + "); clear one of the three to have it worked out.";
    return std::string();
}

void OVSlotFieldsQt::read(Field& field)
{
    Impl& m = *impl;
    field.edited = false;
    field.refusal.clear();
    if (&field == &m.duration)
        readLength();
    else
        readDate(field, &field == &m.start ? m.m_start : m.m_end);
}

void OVSlotFieldsQt::readDate(Field& field, OVDate& value)
{
    const std::string text = fromQString(field.edit->text());
    field.typed = false;
    if (isBlank(text)) {
        value = OVDate::infinite();
        return;
    }
    // A shown date's text leaves out the machine's zone only: the text, changed, is read in the
    // zone it was shown in.
    std::string why;
    const OVDate date = OVDate::readTyped(text, nullptr, nullptr, &why, shownZone(value));
    if (date.isNull()) {
        field.refusal = refusalText(field.name, text, "date", why);
        return;
    }
    field.typed = true;
    value = date;
}

void OVSlotFieldsQt::readLength()
{
    Impl& m = *impl;
    Field& field = m.duration;
    const std::string text = fromQString(field.edit->text());
    field.typed = false;
    if (isBlank(text)) {
        m.m_hasLength = false;
        return;
    }
    // A negative length is no length (readTyped says why).
    std::string why;
    if (!OVDuration::readTyped(text, m.m_length, &why)) {
        field.refusal = refusalText(field.name, text, "duration", why);
        return;
    }
    field.typed = true;
    m.m_hasLength = true;
}

bool OVSlotFieldsQt::isFree(const Field& field) const
{
    return !field.typed && !field.edited && field.refusal.empty();
}

void OVSlotFieldsQt::workOutFree()
{
    Impl& m = *impl;
    const bool start = m.start.typed;
    const bool end = m.end.typed;
    const bool length = m.duration.typed;
    const bool startShown = isFree(m.start) && m.m_start.isValid();
    const bool endShown = isFree(m.end) && m.m_end.isValid();
    const bool lengthShown = isFree(m.duration) && m.m_hasLength;
    // The fields the user typed decide; a shown value takes part only when
    // one field alone was typed, and only the other shown one gives way.
    const bool fromStart = start
        && (length || (!end && lengthShown && isFree(m.end) && (m.m_keepLength || !endShown)));
    const bool fromEnd = !fromStart && end
        && (length
            || (!start && lengthShown && isFree(m.start) && (m.m_keepLength || !startShown)));
    // The end worked out shows the code its clock has then, not the other's across a change.
    if (fromStart && isFree(m.end)) {
        m.m_end = OVWallClock::after(m.m_start, m.m_length);
    } else if (fromEnd && isFree(m.start)) {
        m.m_start = OVWallClock::after(m.m_end, OVDuration() - m.m_length);
    } else if (isFree(m.duration) && (start || startShown) && (end || endShown) && (start || end)) {
        m.m_hasLength = m.m_start <= m.m_end;
        m.m_length = m.m_hasLength ? m.m_end - m.m_start : OVDuration();
    } else if (length && !start && !end && isFree(m.start) && isFree(m.end)) {
        // A length alone keeps the start shown, else the end shown; with
        // neither it waits for the date typed next.
        if (startShown)
            m.m_end = OVWallClock::after(m.m_start, m.m_length);
        else if (endShown)
            m.m_start = OVWallClock::after(m.m_end, OVDuration() - m.m_length);
    }
}

void OVSlotFieldsQt::showFree()
{
    const Impl& m = *impl;
    const auto put = [this](Field& field, const std::string& text) {
        if (isFree(field))
            field.edit->setText(toQString(text));
    };
    const auto dateText
        = [&m](const OVDate& date) { return date.isValid() ? date.format(m.m_dateFormat) : ""; };
    put(impl->start, dateText(m.m_start));
    put(impl->end, dateText(m.m_end));
    put(impl->duration, m.m_hasLength ? m.m_length.toText(true) : std::string());
}

void showReasons(QLabel* label, const std::string& reasons)
{
    setWrappedText(label, toQString(reasons));
    label->setVisible(!reasons.empty());
    fitWindowHeight(label->window());
}

void fitWindowHeight(QWidget* window)
{
    QLayout* column = window->layout();
    if (!column)
        return;
    column->activate();
    const int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(window->width())
                                                   : column->totalSizeHint().height();
    if (wanted > window->height())
        window->resize(window->width(), wanted);
}

} // namespace Omvari

// Notifications, their kinds, and the passes of the notification list.
#include "LibGui/base/ovnotifylist.h"

#include "LibCore/application/ovdesktop.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovdumptext.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Omvari {

namespace {

const char* const UseTrayKey = "UseSystemTray";

bool trayShowsMessages()
{
    return OVDesktop::instance()->canShowTrayMessages();
}

// A notification dated after now waits for its time.
bool isFuture(const OVDate& schedule)
{
    return schedule.isValid() && schedule > OVDate::now();
}

template <typename T>
void addElements(OVDump& d, const std::string& member, const OVPtrArray<T>& items)
{
    for (int i = 0; i < items.count(); ++i) {
        d.add(member, dumpToText(*items[i]), i);
    }
}

} // namespace

// ---- OVNotifyItem ------------------------------------------------------------

OVNotifyItem::OVNotifyItem(
    const std::string& message, int objectId, int scheme, const OVDate& schedule)
    : m_message(message)
    , m_objectId(objectId)
    , m_scheme(scheme)
    , m_schedule(schedule)
{
}

OVNotifyItem::~OVNotifyItem() = default;

bool OVNotifyItem::operator==(const OVNotifyItem& other) const
{
    return m_message == other.m_message && m_objectId == other.m_objectId
        && m_scheme == other.m_scheme && !(m_schedule != other.m_schedule);
}

std::ostream& OVNotifyItem::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifyItem", os, indent);
    OV_DUMP(d, m_message);
    OV_DUMP(d, m_objectId);
    OV_DUMP(d, m_scheme);
    d.add("m_schedule", m_schedule.format(""));
    return os;
}

int compareNotifyScheme(const OVNotifyItem* a, const OVNotifyItem* b)
{
    return a->getScheme() >= b->getScheme() ? 1 : 0;
}

// ---- OVNotifyScheme ----------------------------------------------------------

OVNotifyScheme::OVNotifyScheme(int id, const std::string& name, int response,
    const std::string& icon, bool hasList, const OVColour& colour)
    : m_id(id)
    , m_name(name)
    , m_response(NoWarning)
    , m_hasList(hasList)
    , m_icon(icon)
    , m_colour(colour)
{
    setResponse(response);
}

OVNotifyScheme::~OVNotifyScheme() = default;

void OVNotifyScheme::setResponse(int response)
{
    if (response == PopUp && trayShowsMessages()) {
        m_response = PopUp;
        return;
    }
    if (response == PopUp || response == ListIfAny || response == ListOnly) {
        m_response = m_hasList ? ListOnly : NoWarning;
        return;
    }
    m_response = response;
}

bool OVNotifyScheme::isAlert() const
{
    return m_response == Alert;
}

bool OVNotifyScheme::isPopUp() const
{
    return m_response == PopUp && trayShowsMessages();
}

OVIdString OVNotifyScheme::getResponseChoices() const
{
    OVIdString choices;
    choices.add(Alert, "Show an alert dialog");
    if (trayShowsMessages()) {
        choices.add(PopUp, "Pop up a warning message");
    }
    if (m_hasList) {
        choices.add(ListOnly, "Show in the notification list");
    }
    choices.add(NoWarning, "Don't show a warning");
    return choices;
}

std::string OVNotifyScheme::getParamKey() const
{
    return "NotifyScheme" + intToText(m_id, std::string());
}

std::ostream& OVNotifyScheme::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifyScheme", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_name);
    OV_DUMP(d, m_response);
    OV_DUMP(d, m_hasList);
    OV_DUMP(d, m_icon);
    d.addObject("m_colour", m_colour);
    return os;
}

// ---- OVNotifyList ------------------------------------------------------------

namespace {

// Notifications equal by operator== hash alike (the date is left to the
// equality test).
struct NoteHash
{
    size_t operator()(const OVNotifyItem* note) const
    {
        size_t h = std::hash<std::string>()(note->getMessage());
        h ^= std::hash<int>()(note->getObjectId()) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= std::hash<int>()(note->getScheme()) + 0x9e3779b9 + (h << 6) + (h >> 2);
        return h;
    }
};

struct NoteSame
{
    bool operator()(const OVNotifyItem* a, const OVNotifyItem* b) const { return *a == *b; }
};

// A window adds every notification of its plan at each pass: each question
// whether a list holds one would otherwise walk the whole list.
using NoteIndex = std::unordered_set<const OVNotifyItem*, NoteHash, NoteSame>;

// A queue the shell drains from its front, from which a pass may also withdraw
// any one item: both in constant time, a large plan's pass queueing and
// withdrawing a notification of every entry.  A withdrawn item leaves an empty
// place that the drain skips.
class NoteQueue
{
public:
    bool isEmpty() const { return m_index.empty(); }
    void clear()
    {
        m_items.clear();
        m_index.clear();
        m_head = 0;
    }
    // Takes the item unless an equal one is queued.
    void push(std::unique_ptr<OVNotifyItem> item)
    {
        if (m_index.count(item.get()) > 0)
            return;
        m_index.emplace(item.get(), m_items.size());
        m_items.push_back(std::move(item));
    }
    // Drops the queued item equal to note, if any.
    void withdraw(const OVNotifyItem& note)
    {
        const auto found = m_index.find(&note);
        if (found == m_index.end())
            return;
        const std::size_t place = found->second;
        m_index.erase(found);
        m_items[place].reset();
    }
    // The first queued item, which the caller then owns; null when empty.
    OVNotifyItem* take()
    {
        while (m_head < m_items.size() && !m_items[m_head])
            ++m_head;
        if (m_head == m_items.size()) {
            clear();
            return nullptr;
        }
        OVNotifyItem* first = m_items[m_head++].release();
        m_index.erase(first);
        return first;
    }
    template <typename F> void forEach(F&& visit) const
    {
        for (std::size_t i = m_head; i < m_items.size(); ++i) {
            if (m_items[i])
                visit(*m_items[i]);
        }
    }

private:
    std::vector<std::unique_ptr<OVNotifyItem>>
        m_items; // in the order queued; null once taken or withdrawn
    std::unordered_map<const OVNotifyItem*, std::size_t, NoteHash, NoteSame>
        m_index; // place of each queued item
    std::size_t m_head = 0; // nothing before it is queued any more
};

void addQueue(OVDump& d, const std::string& member, const NoteQueue& queue)
{
    int i = 0;
    queue.forEach([&](const OVNotifyItem& note) { d.add(member, dumpToText(note), i++); });
}

} // namespace

struct OVNotifyList::Impl
{
    // This pass in the order added; sorted by kind id (stable) when next asked, for placing
    // each notification on its add moved the tail of the list.
    mutable OVPtrArray<OVNotifyItem> m_notification { true };
    mutable bool m_unsorted = false; // m_notification awaits its sort
    OVPtrArray<OVNotifyItem> m_previous { true }; // the previous pass
    NoteQueue m_new; // not in the previous pass; drained by the shell
    NoteQueue m_removed; // not added again; drained by the shell
    OVPtrArray<OVNotifyItem> m_scheduled { true }; // at most the earliest future pop-up
    NoteIndex m_notificationIndex; // the items of m_notification
    NoteIndex m_previousIndex; // the items of m_previous
    OVPtrArray<OVNotifyScheme> m_scheme { true }; // the kinds, in the order added
    std::string m_trayIcon; // the application's own tray icon; empty until set
    bool m_useTray = true; // the shell shows a tray icon

    // Keeps a future notification when it is the earliest of a pop-up kind.
    void schedule(const OVNotifyItem& item, const OVNotifyScheme* scheme)
    {
        if (m_scheduled.count() > 0 && !(item.getSchedule() < m_scheduled[0]->getSchedule())) {
            return;
        }
        if (!scheme || !scheme->isPopUp()) {
            return;
        }
        m_scheduled.clear();
        m_scheduled.add(new OVNotifyItem(item));
    }

    // In ascending order of kind id, in the order added within one kind.
    const OVPtrArray<OVNotifyItem>& sorted() const
    {
        if (!m_unsorted)
            return m_notification;
        std::vector<OVNotifyItem*> items = m_notification.takeAll();
        std::stable_sort(
            items.begin(), items.end(), [](const OVNotifyItem* a, const OVNotifyItem* b) {
                return a->getScheme() < b->getScheme();
            });
        m_notification.reserve(static_cast<int>(items.size()));
        for (OVNotifyItem* item : items)
            m_notification.push(item);
        m_unsorted = false;
        return m_notification;
    }
};

OVNotifyList::OVNotifyList()
    : impl(std::make_unique<Impl>())
{
}

OVNotifyList::~OVNotifyList() = default;

int OVNotifyList::update()
{
    return OVErrC_ok;
}

void OVNotifyList::clearAll()
{
    impl->m_previousIndex.clear();
    impl->m_notificationIndex.clear();
    impl->m_previous.clear();
    impl->m_removed.clear();
    impl->m_scheduled.clear();
    impl->sorted();
    for (OVNotifyItem* item : impl->m_notification.takeAll()) {
        impl->m_removed.push(std::make_unique<OVNotifyItem>(*item));
        impl->m_previous.add(item);
        impl->m_previousIndex.insert(item);
    }
    impl->m_new.clear();
}

void OVNotifyList::add(const OVNotifyItem& item)
{
    if (isFuture(item.getSchedule())) {
        impl->schedule(item, findScheme(item.getScheme()));
        return;
    }
    if (impl->m_notificationIndex.count(&item) > 0) {
        return;
    }
    OVPtrArray<OVNotifyItem>& current = impl->m_notification;
    if (current.count() > 0 && current[current.count() - 1]->getScheme() > item.getScheme())
        impl->m_unsorted = true;
    auto* added = new OVNotifyItem(item);
    current.add(added);
    impl->m_notificationIndex.insert(added);
    if (impl->m_previousIndex.count(&item) == 0) {
        impl->m_new.push(std::make_unique<OVNotifyItem>(item));
    }
    impl->m_removed.withdraw(item);
}

OVNotifyItem* OVNotifyList::firstNew()
{
    return impl->m_new.take();
}

OVNotifyItem* OVNotifyList::firstRemoved()
{
    return impl->m_removed.take();
}

void OVNotifyList::addScheme(OVNotifyScheme* scheme)
{
    impl->m_scheme.add(scheme);
    if (!scheme) {
        return;
    }
    const std::string stored = OVParam::instance()->systemValue(scheme->getParamKey());
    if (!stored.empty()) {
        scheme->setResponse(textToInt(stored, 0));
    }
}

int OVNotifyList::schemeCount() const
{
    return impl->m_scheme.count();
}

OVNotifyScheme* OVNotifyList::getScheme(int index) const
{
    if (index < 0 || index >= schemeCount()) {
        return nullptr;
    }
    return impl->m_scheme[index];
}

OVNotifyScheme* OVNotifyList::findScheme(int id) const
{
    for (int i = 0; i < schemeCount(); ++i) {
        if (impl->m_scheme[i]->getId() == id) {
            return impl->m_scheme[i];
        }
    }
    return nullptr;
}

void OVNotifyList::setUseTray(bool useTray)
{
    impl->m_useTray = useTray;
}

bool OVNotifyList::getUseTray() const
{
    return impl->m_useTray;
}

int OVNotifyList::loadUseTray()
{
    impl->m_useTray = textToBool(OVParam::instance()->systemValue(UseTrayKey), true);
    return OVErrC_ok;
}

int OVNotifyList::saveSchemes()
{
    // Each write reports its own failure; the others still go ahead.
    OVParam* param = OVParam::instance();
    for (int i = 0; i < schemeCount(); ++i) {
        const OVNotifyScheme* scheme = impl->m_scheme[i];
        param->setSystemValue(
            scheme->getParamKey(), intToText(scheme->getResponse(), std::string()));
    }
    param->setSystemValue(UseTrayKey, boolToText(impl->m_useTray));
    return OVErrC_ok;
}

bool OVNotifyList::hasTrayIcon() const
{
    if (!impl->m_trayIcon.empty()) {
        return true;
    }
    for (int i = 0; i < schemeCount(); ++i) {
        if (!impl->m_scheme[i]->getIcon().empty()) {
            return true;
        }
    }
    return false;
}

void OVNotifyList::reset()
{
    impl->m_notificationIndex.clear();
    impl->m_previousIndex.clear();
    impl->m_notification.clear();
    impl->m_unsorted = false;
    impl->m_previous.clear();
    impl->m_new.clear();
    impl->m_removed.clear();
    impl->m_scheduled.clear();
    impl->m_scheme.clear();
    impl->m_trayIcon.clear();
    impl->m_useTray = true;
}

const OVPtrArray<OVNotifyItem>& OVNotifyList::notifications() const
{
    return impl->sorted();
}

const std::string& OVNotifyList::trayIcon() const
{
    return impl->m_trayIcon;
}

void OVNotifyList::setTrayIcon(const std::string& path)
{
    impl->m_trayIcon = path;
}

std::ostream& OVNotifyList::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifyList", os, indent);
    addElements(d, "impl->m_notification", impl->sorted());
    addElements(d, "impl->m_previous", impl->m_previous);
    addQueue(d, "impl->m_new", impl->m_new);
    addQueue(d, "impl->m_removed", impl->m_removed);
    addElements(d, "impl->m_scheduled", impl->m_scheduled);
    addElements(d, "impl->m_scheme", impl->m_scheme);
    OV_DUMP(d, impl->m_trayIcon);
    OV_DUMP(d, impl->m_useTray);
    return os;
}

} // namespace Omvari

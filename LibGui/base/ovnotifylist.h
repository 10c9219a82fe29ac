// The GUI-independent model of the notifications shown to the user: the
// notifications, their kinds with the user's response, and the passes that
// queue new and withdrawn notifications.
#pragma once

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/base/ovcolour.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVIdString;

// One notification.  Two notifications are the same when message, object id,
// kind id and schedule all agree; a changed text makes a new notification.
class OVNotifyItem
{
public:
    // objectId: the stored object concerned, negative for none.  A schedule
    // that is null or infinite means the notification holds at once.
    OVNotifyItem(const std::string& message, int objectId, int scheme, const OVDate& schedule);
    OVNotifyItem(const OVNotifyItem& other) = default;
    OVNotifyItem& operator=(const OVNotifyItem& other) = default;
    virtual ~OVNotifyItem();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    bool operator==(const OVNotifyItem& other) const;

    const std::string& getMessage() const { return m_message; }
    int getObjectId() const { return m_objectId; }
    int getScheme() const { return m_scheme; }
    const OVDate& getSchedule() const { return m_schedule; }

private:
    std::string m_message; // shown to the user
    int m_objectId; // stored object concerned; negative for none
    int m_scheme; // id of the notification's kind
    OVDate m_schedule; // time from which it holds
};

// Sort order of the current notifications: by ascending kind id, and in the
// order added within one kind (a greater-or-equal test).
int compareNotifyScheme(const OVNotifyItem* a, const OVNotifyItem* b);

// A kind of notification and the user's response to it.
class OVNotifyScheme
{
public:
    // Responses, stored as plain integers.  ListIfAny is accepted by
    // setResponse() only and becomes ListOnly or NoWarning.
    enum Response { Alert = 100, PopUp = 80, ListIfAny = 60, ListOnly = 40, NoWarning = 20 };

    // The response passes the same rules as a later setResponse().
    OVNotifyScheme(int id, const std::string& name, int response, const std::string& icon,
        bool hasList, const OVColour& colour);
    OVNotifyScheme(const OVNotifyScheme& other) = default;
    virtual ~OVNotifyScheme();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // A pop-up where the tray cannot show messages, and the list where the
    // kind has none, fall back to the next response that can be given.
    void setResponse(int response);
    bool isAlert() const;
    // Asks the desktop at each call whether the tray can show messages.
    bool isPopUp() const;
    // The responses the user may choose, in the order 100, 80, 40, 20.
    OVIdString getResponseChoices() const;
    // The "System" tag under which the response is stored.
    std::string getParamKey() const;

    int getId() const { return m_id; }
    const std::string& getName() const { return m_name; }
    int getResponse() const { return m_response; }
    const std::string& getIcon() const { return m_icon; }
    const OVColour& getColour() const { return m_colour; }

private:
    int m_id; // found and sorted by; higher ids are shown first
    std::string m_name; // shown on the settings page
    int m_response; // one of Response, or 0 from a damaged setting
    bool m_hasList; // the list-only response may be chosen
    std::string m_icon; // resource path of the kind's icon; may be empty
    OVColour m_colour; // background of the kind's rows
};

// Filled in passes: clearAll(), add() for every notification that holds now,
// update().  Each pass is compared with the one before, so that the shell's
// update() can alert on the new notifications and withdraw the removed ones.
class OVNotifyList
{
public:
    OVNotifyList();
    OVNotifyList(const OVNotifyList& other) = delete;
    OVNotifyList& operator=(const OVNotifyList& other) = delete;
    virtual ~OVNotifyList();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // End of a pass; the base does nothing.
    virtual int update();

    void clearAll();
    // Stores a copy; a future notification is only remembered when it is the
    // earliest one of a pop-up kind.
    void add(const OVNotifyItem& item);
    // Take the first queued notification, which the caller then owns; null
    // when the queue is empty.
    OVNotifyItem* firstNew();
    OVNotifyItem* firstRemoved();

    // Takes ownership of the kind and loads its stored response.
    void addScheme(OVNotifyScheme* scheme);
    int schemeCount() const;
    OVNotifyScheme* getScheme(int index) const;
    OVNotifyScheme* findScheme(int id) const;

    void setUseTray(bool useTray);
    bool getUseTray() const;
    int loadUseTray();
    // Stores every kind's response and the use-tray flag as settings.
    int saveSchemes();
    bool hasTrayIcon() const;
    // Forgets every notification and kind.
    void reset();

protected:
    // What the shell's list shows: the current notifications, in ascending
    // order of kind id.
    const OVPtrArray<OVNotifyItem>& notifications() const;
    const std::string& trayIcon() const;
    void setTrayIcon(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

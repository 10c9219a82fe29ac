// OVSlotQt: a receiver and a slot kept for a later connection.
#pragma once

#include <QPointer>

#include <string>

namespace Omvari {

class OVSlotQt
{
public:
    OVSlotQt() = default;
    // slot: a SLOT() text, "1" followed by the signature.
    OVSlotQt(QObject* receiver, const std::string& slot);

    // Connects sender's signal (a SIGNAL() text) to the slot; OVErrC_ok
    // without doing anything when there is no receiver or no slot.  A failed
    // connection raises "Could not connect %s to %s".
    int connect(QObject* sender, const std::string& signal,
        Qt::ConnectionType type = Qt::AutoConnection) const;

    QObject* receiver() const;
    const std::string& slot() const;

private:
    QPointer<QObject> m_receiver; // not owned
    std::string m_slot;
};

} // namespace Omvari

// Deferred slot connections.
#include "LibGui/qt/kernel/ovslotqt.h"

#include "LibCore/error/overror.h"

#include <QObject>

namespace Omvari {

// Keeps a receiver and a slot text so that a sender can be connected to them later; the receiver
// is held weakly and reads as null once destroyed.
OVSlotQt::OVSlotQt(QObject* receiver, const std::string& slot)
    : m_receiver(receiver)
    , m_slot(slot)
{
}

int OVSlotQt::connect(QObject* sender, const std::string& signal, Qt::ConnectionType type) const
{
    // A receiver destroyed in the meantime counts as none.
    if (!m_receiver || m_slot.empty())
        return OVErrC_ok;
    if (!QObject::connect(sender, signal.c_str(), m_receiver, m_slot.c_str(), type))
        return raiseWarning(
            OVErrC_Error, OV_HERE, "Could not connect %s to %s", signal.c_str(), m_slot.c_str());
    return OVErrC_ok;
}

QObject* OVSlotQt::receiver() const
{
    return m_receiver;
}

const std::string& OVSlotQt::slot() const
{
    return m_slot;
}

} // namespace Omvari

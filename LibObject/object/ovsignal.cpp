// The object model's own signals: emission, connections and the clean-up when an object goes away.
#include "LibObject/object/ovsignal.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"

#include <ostream>

namespace Omvari {

namespace {
// The dumps of this file are written by hand in the dump writer's layout.
void dumpLine(std::ostream& os, int indent, const std::string& text)
{
    // std::endl also flushes, so each dumped line reaches the stream's target at once.
    os << OVDump::indentText(indent) << text << std::endl;
}
} // namespace

OVSignal::~OVSignal() = default;

std::ostream& OVSignal::dump(std::ostream& os, int indent) const
{
    dumpLine(os, indent, "OVSignal");
    return os;
}

std::ostream& OVSignalObject::dump(std::ostream& os, int indent) const
{
    dumpLine(os, indent, "OVSignalObject");
    dumpLine(os, indent, " Value");
    dumpLine(os, indent, " Base Class");
    // The qualified call picks the base version; an unqualified dump would be dispatched back here
    // and recurse. The base part is nested one level deeper than its heading.
    return OVSignal::dump(os, indent + 1);
}

// ---------------------------------------------------------------------------

OVConnection::OVConnection(OVObject* receiver, const OVSignal* signal, OVSignalHandler handler)
    : m_receiver(receiver)
    , m_signal(signal)
    , m_handler(handler)
{
}

OVConnection::~OVConnection() = default;

std::ostream& OVConnection::dump(std::ostream& os, int indent) const
{
    dumpLine(os, indent, "OVConnection");
    return os;
}

// ---------------------------------------------------------------------------

struct OVConnectionData::Impl
{
    OVObject* m_owner = nullptr; // not owned
    OVPtrArray<OVConnection> m_connections { true }; // in the order added
    OVPtrArray<OVObject> m_connectedObjects { false }; // objects whose connections name the owner
    bool m_blockSignals = false; // while set, emissions call nothing
};

OVConnectionData::OVConnectionData(OVObject* owner)
    : impl(std::make_unique<Impl>())
{
    impl->m_owner = owner;
}

OVConnectionData::OVConnectionData(const OVConnectionData& source, OVObject* owner)
    : OVConnectionData(owner)
{
    // The delegated constructor has already completed the object, so if anything from here on
    // throws, the destructor runs and disconnectAll withdraws the new owner from the receivers
    // already told.
    impl->m_connections.copyFrom(source.impl->m_connections);
    impl->m_blockSignals = source.impl->m_blockSignals;
    // Without this back reference a receiver that goes away first could not reach the copy, which
    // would keep a dangling pointer. Receivers are not redirected: a connection from the source to
    // itself still names the source in the copy.
    for (const OVConnection* connection : impl->m_connections) {
        if (connection && connection->receiver())
            connection->receiver()->ensureConnectionData().addConnectedObject(owner);
    }
}

OVConnectionData::~OVConnectionData()
{
    // Failures of the partners' disconnection cannot stop the clean-up.
    try {
        disconnectAll();
    } catch (const OVErrDetails&) {
    }
}

std::ostream& OVConnectionData::dump(std::ostream& os, int indent) const
{
    dumpLine(os, indent, "OVConnectionData");
    dumpLine(os, indent, std::string(" blockSignals: ") + (impl->m_blockSignals ? "1" : "0"));
    for (const OVConnection* connection : impl->m_connections) {
        if (connection)
            connection->dump(os, indent + 1);
    }
    return os;
}

// Handlers run synchronously in list order, and a failing one ends the emission, so later
// connections are not called. A blocked emission returns the same OVErrC_ok as one that matches
// nothing. Blocking is tested once, so a handler that sets it affects only later emissions.
int OVConnectionData::emitSignal(const OVSignal* signal, void* argument)
{
    if (impl->m_blockSignals)
        return OVErrC_ok;
    // By position: a handler may change the connections it is called from.
    for (int i = 0; i < impl->m_connections.count(); ++i) {
        const OVConnection* connection = impl->m_connections[i];
        if (!connection || connection->signal() != signal || !connection->handler()
            || !connection->receiver())
            continue;
        try {
            OV_CHECK(connection->handler()(connection->receiver(), argument));
        } catch (const OVErrDetails&) {
            OV_RETHROW();
        }
    }
    return OVErrC_ok;
}

// Edits only this side's two lists and calls nothing on other. Finding no entry is not an error,
// so repeated calls are allowed.
int OVConnectionData::disconnect(OVObject* other)
{
    OVPtrArray<OVConnection>& connections = impl->m_connections;
    // Runs from the end so that a removal cannot shift entries still to be visited: with matches
    // at 1 and 2, removing 2 leaves 1 in place.
    for (int i = connections.count() - 1; i >= 0; --i) {
        if (connections[i] && connections[i]->receiver() == other)
            OV_CHECK(connections.remove(i));
    }
    OVPtrArray<OVObject>& objects = impl->m_connectedObjects;
    for (int i = objects.count() - 1; i >= 0; --i) {
        if (objects[i] == other)
            OV_CHECK(objects.remove(i));
    }
    return OVErrC_ok;
}

int OVConnectionData::disconnectAll()
{
    OVObject* owner = impl->m_owner;
    // Copies: a partner's disconnection may call back into this data.
    const std::vector<OVObject*> objects(
        impl->m_connectedObjects.begin(), impl->m_connectedObjects.end());
    for (OVObject* object : objects) {
        if (object && object != owner)
            OV_CHECK(object->disconnect(owner));
    }
    // Collected only after the first loop, whose calls may have removed connections. A receiver
    // with two connections appears twice; the second OVConnectionData::disconnect then finds
    // nothing.
    std::vector<OVObject*> receivers;
    for (const OVConnection* connection : impl->m_connections) {
        if (connection)
            receivers.push_back(connection->receiver());
    }
    for (OVObject* receiver : receivers) {
        if (receiver && receiver != owner)
            OV_CHECK(receiver->disconnect(owner));
    }
    return OVErrC_ok;
}

void OVConnectionData::addConnection(
    const OVSignal* signal, OVObject* receiver, OVSignalHandler handler)
{
    // No duplicate check: connecting the same signal, receiver and handler twice makes one
    // emission call the handler twice.
    impl->m_connections.add(new OVConnection(receiver, signal, handler));
}

void OVConnectionData::addConnectedObject(OVObject* object)
{
    // One entry stands for any number of connections from object, which matches disconnect
    // dropping them all together.
    if (impl->m_connectedObjects.find(object, 0) < 0)
        impl->m_connectedObjects.add(object);
}

OVObject* OVConnectionData::owner() const
{
    return impl->m_owner;
}

int OVConnectionData::connectionCount() const
{
    // Includes connections that emission passes over, such as those with a null handler.
    return impl->m_connections.count();
}

const OVConnection* OVConnectionData::connectionAt(int index) const
{
    return impl->m_connections.at(index);
}

int OVConnectionData::connectedObjectCount() const
{
    return impl->m_connectedObjects.count();
}

OVObject* OVConnectionData::connectedObjectAt(int index) const
{
    return impl->m_connectedObjects.at(index);
}

bool OVConnectionData::blockSignals() const
{
    return impl->m_blockSignals;
}

void OVConnectionData::setBlockSignals(bool block)
{
    // A plain flag, not a counter: after two calls with true, one with false unblocks. It silences
    // the owner's own emissions, not handlers called with the owner as receiver.
    impl->m_blockSignals = block;
}

} // namespace Omvari

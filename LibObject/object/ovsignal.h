// The object model's own signals: signal identities, connections and their clean-up.
#pragma once

#include "LibObject/object/ovobject.h"

#include <iosfwd>
#include <memory>

namespace Omvari {

// A signal is identified by its address: two signals are equal only when they
// are the same object.
class OVSignal
{
public:
    OVSignal() = default;
    OVSignal(const OVSignal&) = delete;
    OVSignal& operator=(const OVSignal&) = delete;
    virtual ~OVSignal();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
};

// The kind of signal defined as a static process-wide object.
class OVSignalObject : public OVSignal
{
public:
    std::ostream& dump(std::ostream& os, int indent) const override;
};

// One connection: the handler called with the receiver when the signal is emitted.
class OVConnection
{
public:
    OVConnection(OVObject* receiver, const OVSignal* signal, OVSignalHandler handler);
    OVConnection(const OVConnection& other) = default;
    OVConnection& operator=(const OVConnection& other) = default;
    virtual ~OVConnection();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    OVObject* receiver() const { return m_receiver; }
    const OVSignal* signal() const { return m_signal; }
    OVSignalHandler handler() const { return m_handler; }

private:
    OVObject* m_receiver = nullptr; // handed to the handler; not owned
    const OVSignal* m_signal = nullptr; // the signal answered
    OVSignalHandler m_handler = nullptr; // may be null: the connection is passed over
};

// An object's connections.  Invariant: when object E holds a connection whose
// receiver is R, E is among R's connected objects, so whichever goes away
// first can tell the other.
class OVConnectionData
{
public:
    explicit OVConnectionData(OVObject* owner);
    // A copy for a new owner: the source's connections and blocking, with the
    // new owner made known to every receiver.  The source's connected objects
    // are not taken over: their connections name the source, not the copy.
    OVConnectionData(const OVConnectionData& source, OVObject* owner);
    OVConnectionData(const OVConnectionData&) = delete;
    OVConnectionData& operator=(const OVConnectionData&) = delete;
    // Tells every partner that the owner goes away.
    virtual ~OVConnectionData();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int emitSignal(const OVSignal* signal, void* argument);
    // Removes the connections whose receiver is other and forgets other as a
    // connected object.
    int disconnect(OVObject* other);
    int disconnectAll();

    // Adds a connection; the receiver must list the owner among its connected
    // objects (OVObject::connectSignal arranges both).
    void addConnection(const OVSignal* signal, OVObject* receiver, OVSignalHandler handler);
    // Adds object once to the connected objects.
    void addConnectedObject(OVObject* object);

    OVObject* owner() const;
    int connectionCount() const;
    const OVConnection* connectionAt(int index) const;
    int connectedObjectCount() const;
    OVObject* connectedObjectAt(int index) const;
    bool blockSignals() const;
    void setBlockSignals(bool block);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

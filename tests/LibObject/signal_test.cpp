// Tests of the object model's signals: emission order, blocking, failures and clean-up.
#include "testobjects.h"

#include "LibObject/object/ovsignal.h"

#include <gtest/gtest.h>

using namespace Omvari;
using namespace OvTest;

namespace {

// Both signals are default-built and have nothing to tell them apart but their addresses, so
// connecting and emitting must name the same object.
const OVSignalObject kChanged;
const OVSignalObject kOther;

// Handlers append the receiver's m_value to the log given as argument.
int record(OVObject* receiver, void* argument)
{
    // Neither cast is checked: the receiver must be a Node and the emission's argument a vector of
    // int.
    static_cast<std::vector<int>*>(argument)->push_back(static_cast<Node*>(receiver)->m_value);
    return OVErrC_ok;
}

// Besides returning the warning, this leaves it pending, so a test that uses this handler has to
// pop it.
int fail(OVObject*, void*)
{
    return raiseWarning(OVErrC_InvalidValue, OV_HERE, "%s", "handler refused");
}

Node node(int value)
{
    Node n;
    n.m_value = value;
    return n;
}

} // namespace

TEST(Signals, EmissionWithoutConnectionsOrWhileBlockedCallsNothing)
{
    Node emitter = node(0);
    std::vector<int> log;
    EXPECT_EQ(emitter.emitSignal(&kChanged, &log), OVErrC_ok);
    // Emitting does not create the connection data. It is null until something is connected, so
    // the tests dereference it only after a connect call.
    EXPECT_EQ(emitter.connectionData(), nullptr);

    Node receiver = node(1);
    ASSERT_EQ(emitter.connectSignal(&kChanged, &receiver, &record), OVErrC_ok);
    emitter.connectionData()->setBlockSignals(true);
    EXPECT_EQ(emitter.emitSignal(&kChanged, &log), OVErrC_ok);
    EXPECT_TRUE(log.empty());
}

TEST(Signals, HandlersRunInOrderUntilOneFails)
{
    Node emitter = node(0);
    Node first = node(1);
    Node second = node(2);
    Node third = node(3);
    emitter.connectSignal(&kChanged, &first, &record);
    emitter.connectSignal(&kOther, &first, &record);
    // A missing handler here and a missing receiver on the next line must neither add to the log
    // nor fail the emission. The valid connection made after them still has to run.
    emitter.connectSignal(&kChanged, &second, nullptr);
    emitter.connectionData()->addConnection(&kChanged, nullptr, &record);
    emitter.connectSignal(&kChanged, &second, &record);
    std::vector<int> log;
    EXPECT_EQ(emitter.emitSignal(&kChanged, &log), OVErrC_ok);
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));

    // The failing handler comes after the two that log and before the third receiver. The log
    // therefore stops at 1 and 2, and the 3 is missing.
    emitter.connectSignal(&kChanged, &second, &fail);
    emitter.connectSignal(&kChanged, &third, &record);
    log.clear();
    const int status = emitter.emitSignal(&kChanged, &log);
    EXPECT_EQ(severityOf(status), 2);
    EXPECT_EQ(OVError::instance()->pendingCode(), OVErrC_InvalidValue);
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
    // Removes the handler's warning so that it is not still pending when later tests run.
    OVError::instance()->popPendingError();
}

TEST(Signals, DisconnectRemovesEveryTraceOfTheOtherObject)
{
    Node emitter = node(0);
    Node receiver = node(1);
    Node kept = node(2);
    emitter.connectSignal(&kChanged, &receiver, &record);
    emitter.connectSignal(&kChanged, &kept, &record);
    emitter.connectSignal(&kOther, &receiver, &record);
    // Two signals connect the same pair, yet the emitter counts once: this number is of objects,
    // not of connections.
    ASSERT_EQ(receiver.connectionData()->connectedObjectCount(), 1);

    ASSERT_EQ(emitter.disconnect(&receiver), OVErrC_ok);
    ASSERT_EQ(receiver.disconnect(&emitter), OVErrC_ok);
    // The receiver's connections are gone for both signals, and only the one to "kept" is left.
    ASSERT_EQ(emitter.connectionData()->connectionCount(), 1);
    EXPECT_EQ(emitter.connectionData()->connectionAt(0)->receiver(), &kept);
    EXPECT_EQ(receiver.connectionData()->connectedObjectCount(), 0);
}

TEST(Signals, DeletingEitherSideCleansUpTheOther)
{
    Node emitter = node(0);
    std::vector<int> log;
    {
        // The receiver dies at the end of this scope while the emitter lives on. Being connected
        // in both directions, the emitter has to forget it both as a receiver and as a sender.
        Node receiver = node(1);
        emitter.connectSignal(&kChanged, &receiver, &record);
        receiver.connectSignal(&kChanged, &emitter, &record); // and back
    }
    EXPECT_EQ(emitter.connectionData()->connectionCount(), 0);
    EXPECT_EQ(emitter.connectionData()->connectedObjectCount(), 0);
    // A connection left behind would call the handler with a destroyed object here.
    EXPECT_EQ(emitter.emitSignal(&kChanged, &log), OVErrC_ok);
    EXPECT_TRUE(log.empty());

    Node receiver = node(2);
    {
        // Now the emitting side dies first, and the surviving receiver must drop its record of it.
        Node shortLived = node(3);
        shortLived.connectSignal(&kChanged, &receiver, &record);
    }
    EXPECT_EQ(receiver.connectionData()->connectedObjectCount(), 0);
}

TEST(Signals, CopyOfAnEmitterIsKnownToItsReceivers)
{
    Node receiver = node(1);
    std::vector<int> log;
    {
        Node emitter = node(0);
        emitter.connectSignal(&kChanged, &receiver, &record);
        emitter.connectionData()->setBlockSignals(true);
        // The copy takes over the connections and the blocked state, but in data of its own whose
        // owner is the copy.
        Node copy(emitter);
        ASSERT_NE(copy.connectionData(), nullptr);
        EXPECT_EQ(copy.connectionData()->owner(), &copy);
        EXPECT_TRUE(copy.connectionData()->blockSignals());
        copy.connectionData()->setBlockSignals(false);
        EXPECT_EQ(copy.emitSignal(&kChanged, &log), OVErrC_ok);
        // The receiver knows the emitter and the copy as two objects. Without the second it could
        // not tell the copy when it is destroyed.
        EXPECT_EQ(receiver.connectionData()->connectedObjectCount(), 2);
    }
    // Only the copy emitted, so there is one record; both emitters are destroyed by now, which
    // brings the count below to zero.
    EXPECT_EQ(log, (std::vector<int> { 1 }));
    EXPECT_EQ(receiver.connectionData()->connectedObjectCount(), 0);
}

TEST(Signals, Dumps)
{
    Node emitter = node(0);
    Node receiver = node(1);
    emitter.connectSignal(&kChanged, &receiver, &record);
    std::ostringstream out;
    emitter.connectionData()->dump(out, 0);
    // Level 1 indents by four blanks, the same depth at which the connection is nested in the dump
    // above.
    kChanged.dump(out, 1);
    EXPECT_EQ(out.str(),
        "OVConnectionData\n"
        " blockSignals: 0\n"
        "    OVConnection\n"
        "    OVSignalObject\n"
        "     Value\n"
        "     Base Class\n"
        "        OVSignal\n");
}

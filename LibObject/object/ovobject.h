// OVObject: base of every stored model object (class identity, text form, signals).
#pragma once

#include "LibObject/object/ovobjectindex.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Omvari {

class OVConnectionData;
class OVSerialisationEntry;
class OVTextLines;
class OVSignal;
class OVSrl;
template <class T> class OVPtrArray;

// A signal handler: called with the connection's receiver and the argument of
// the emission; a failing status stops the emission.
using OVSignalHandler = int (*)(OVObject* receiver, void* argument);

// Every stored class derives from OVObject, registers itself once during
// static initialisation (OVObjectRegistrar), and overrides dump, serialise and
// initClassId.  Its constructors call initClassId as their last step; its
// serialise handles its own members through the member helpers below and then
// calls its base class's serialise with a prefix of its own.
class OVObject
{
public:
    OVObject();
    OVObject(const OVObject& source);
    OVObject& operator=(const OVObject& source);
    virtual ~OVObject();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // Reads the members from the read entries when in is given, writes them
    // to out when out is given.  The base has no members.
    virtual int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags);
    // Gives the object its class id through identifyClass; the base has no
    // stored class, so its objects keep -1 and can be neither written nor cloned.
    virtual void initClassId();

    // -1 until the class is identified.
    int classId() const;
    // Looks the class up (registering it when it is not yet) and keeps its id.
    int identifyClass(const std::string& className, OVCreateFunction create);
    // The registry entry of this object: by name when className is given,
    // otherwise by the object's class id.
    int getIndexEntry(const std::string& className, OVObjectIndexEntry** entry) const;
    // A copy made by the class's create function; null on failure.
    OVObject* clone() const;

    // --- Text form -----------------------------------------------------------
    // Reads the next block of the stream into this object (the class named in
    // the text is not compared with this object's class).
    int readFromStream(std::istream& in, int flags);
    int readFromText(const std::string& text, int flags);
    // Replaces the read entries by the entries up to the block's close line.
    int readEntries(std::istream& in);
    // Reads the entries up to the block's close line and then the members
    // from them, as readEntries and serialise do together; the entries that
    // no member took become the read entries.
    int readMembersFrom(OVTextLines& lines, int flags);
    // Writes the object's block: class line, members, leftovers, close line.
    // Writing does not change the object.
    int writeObject(std::ostream& out, int flags) const;
    int writeUnreadEntries(std::ostream& out) const;
    // Takes the source's state member by member through its text form.
    int copyFromSerialised(const OVObject& source, int flags);
    // True when both objects write the same text.
    bool serialisedEquals(const OVObject& other, int flags) const;

    // Entries of the last read that no member took.
    void clearReadEntries();
    int readEntryCount() const;
    // Null when index is out of range.
    OVSerialisationEntry* readEntryAt(int index) const;
    int removeReadEntry(int index);

    // --- Member helpers for serialise ----------------------------------------
    // Each reads when in is given, else writes when out is given; the tag is
    // composed with the prefix (composeTag).  Each hands its texts on by
    // reference to the work of its own below (see there why).
    int serialiseValue(std::istream* in, std::ostream* out, std::string_view prefix,
        std::string_view tag, OVSrl& serialiser)
    {
        return serialiseValueOf(in, out, prefix, tag, serialiser);
    }
    int serialiseObject(std::istream* in, std::ostream* out, std::string_view prefix,
        std::string_view tag, OVSrl& serialiser)
    {
        return serialiseObjectOf(in, out, prefix, tag, serialiser);
    }
    int serialiseString(std::istream* in, std::ostream* out, std::string_view prefix,
        std::string_view tag, std::string& member, bool emptyIsDefault)
    {
        return serialiseStringOf(in, out, prefix, tag, member, emptyIsDefault);
    }
    int serialiseStringArray(std::istream* in, std::ostream* out, std::string_view prefix,
        std::string_view tag, OVPtrArray<std::string>& member)
    {
        return serialiseStringArrayOf(in, out, prefix, tag, member);
    }
    int serialiseStringVector(std::istream* in, std::ostream* out, std::string_view prefix,
        std::string_view tag, std::vector<std::string>& member)
    {
        return serialiseStringVectorOf(in, out, prefix, tag, member);
    }

    // --- Signals -------------------------------------------------------------
    // Calls the handlers of this object's connections for the signal.
    int emitSignal(const OVSignal* signal, void* argument);
    // Removes every connection to other and forgets other as a connected object.
    int disconnect(OVObject* other);
    // Connects the signal of this object to handler with receiver; both
    // objects get connection data when they have none.
    int connectSignal(const OVSignal* signal, OVObject* receiver, OVSignalHandler handler);
    // Null when the object has no connections.
    OVConnectionData* connectionData() const;

private:
    // Runs the class's serialise for writing (the one operation serves both
    // directions; with no input stream it changes nothing).
    int serialiseForWriting(std::ostream& out, int flags) const;
    // Reads the read entries of one kind and tag into serialiser.
    int takeEntries(int entryType, const std::string_view& prefix, const std::string_view& tag,
        OVSrl& serialiser);
    bool hasTaggedLeftover(const std::string_view& prefix, const std::string_view& tag) const;
    // The work of the member helpers.  The texts come by reference: passed
    // by value, the tag goes through the stack and is read back in one piece
    // just after being stored in two halves, a stall for every member of
    // every object read or written.
    int serialiseValueOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
        const std::string_view& tag, OVSrl& serialiser);
    int serialiseObjectOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
        const std::string_view& tag, OVSrl& serialiser);
    int serialiseStringOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
        const std::string_view& tag, std::string& member, bool emptyIsDefault);
    int serialiseStringArrayOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
        const std::string_view& tag, OVPtrArray<std::string>& member);
    int serialiseStringVectorOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
        const std::string_view& tag, std::vector<std::string>& member);
    // During a read from a text, turns the entries no member has taken yet
    // into read entries, so that a class's serialise sees them as it would
    // after a read from a stream; the rest of the read then takes from them.
    void keepPendingEntries() const;
    int serialiseTextList(std::istream* in, std::ostream* out, const std::string_view& prefix,
        const std::string_view& tag, OVSrl& serialiser);
    OVConnectionData& ensureConnectionData();
    // The record, made when first needed.
    struct Impl;
    Impl& ensureRecord();
    // Drops the record once it holds neither entries nor connections.
    void dropEmptyRecord();
    // A copied connection data makes its owner known to the receivers.
    friend class OVConnectionData;

    // Most objects have no leftover entries and no connections: they carry
    // no record of this level, only their class id.
    std::unique_ptr<Impl> impl; // null until an entry is left over or a connection is made
    int m_classId = -1; // registry id of the most derived stored class; -1 until identified
};

} // namespace Omvari

// OVObject: class identity, cloning, reading and writing through the text form, member helpers.
#include "LibObject/object/ovobject.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsignal.h"
#include "LibObject/object/ovsrl.h"

#include <iterator>
#include <locale>
#include <sstream>

namespace Omvari {

namespace {

// Entry kind that matches every kind (lists of texts take them all).
constexpr int AnyEntryType = -1;

std::string streamText(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A member's tag: the prefix, "+" and the tag, or the tag alone for an
// empty prefix (composeTag), compared without being put together.  It refers
// to the caller's texts rather than copying them, for the reason the member
// helpers take them by reference (ovobject.h).
struct MemberTag
{
    const std::string_view& prefix;
    const std::string_view& tag;

    bool matches(std::string_view text) const
    {
        if (prefix.empty())
            return text == tag;
        return text.size() == prefix.size() + 1 + tag.size()
            && text.compare(0, prefix.size(), prefix) == 0 && text[prefix.size()] == '+'
            && text.substr(prefix.size() + 1) == tag;
    }
    std::string text() const
    {
        std::string out(prefix);
        if (!prefix.empty())
            out += '+';
        out += tag;
        return out;
    }
};

// A text member; with emptyIsDefault the empty text is its default.
class TextSrl : public OVSrl
{
public:
    TextSrl(std::string* member, bool emptyIsDefault)
        : m_member(member)
        , m_emptyIsDefault(emptyIsDefault)
    {
    }
    bool isDefault() const override { return m_emptyIsDefault && m_member->empty(); }
    void setDefault() override
    {
        if (m_emptyIsDefault)
            m_member->clear();
    }
    int readValue(std::istream& in) override
    {
        *m_member = streamText(in);
        return OVErrC_ok;
    }
    int writeValue(std::ostream& out, int) override
    {
        out << *m_member;
        return OVErrC_ok;
    }
    int readText(std::string_view text) override
    {
        m_member->assign(text);
        return OVErrC_ok;
    }
    int appendText(std::string& out, int) override
    {
        out += *m_member;
        return OVErrC_ok;
    }

private:
    std::string* m_member;
    bool m_emptyIsDefault;
};

// A list of texts, in a vector or a pointer array; every element is written,
// empty ones included.
template <class List> class TextListSrl : public OVSrl
{
public:
    explicit TextListSrl(List* list)
        : m_list(list)
    {
    }
    bool isMultiple() const override { return true; }
    int count() const override { return sizeOf(*m_list); }
    int clear() override
    {
        m_list->clear();
        return OVErrC_ok;
    }
    int readValue(std::istream& in) override
    {
        append(*m_list, streamText(in));
        return OVErrC_ok;
    }
    int writeValue(std::ostream& out, int index) override
    {
        out << element(*m_list, index);
        return OVErrC_ok;
    }
    int readText(std::string_view text) override
    {
        append(*m_list, std::string(text));
        return OVErrC_ok;
    }
    int appendText(std::string& out, int index) override
    {
        out += element(*m_list, index);
        return OVErrC_ok;
    }

private:
    static int sizeOf(const std::vector<std::string>& list)
    {
        return static_cast<int>(list.size());
    }
    static int sizeOf(const OVPtrArray<std::string>& list) { return list.count(); }
    static void append(std::vector<std::string>& list, std::string text)
    {
        list.push_back(std::move(text));
    }
    static void append(OVPtrArray<std::string>& list, std::string text)
    {
        list.add(new std::string(std::move(text)));
    }
    static const std::string& element(const std::vector<std::string>& list, int index)
    {
        return list[static_cast<size_t>(index)];
    }
    static const std::string& element(const OVPtrArray<std::string>& list, int index)
    {
        return *list[index];
    }

    List* m_list;
};

// The entries of a block being read.  Members mostly take them in the
// order in which they were written, and a block has fewer entries than its
// class has members: the members after the last entry taken, and the
// entries before the first one not taken, need no search.
struct PendingEntries
{
    std::vector<OVEntryView> views;
    size_t first = 0; // every entry before it is taken
    size_t untaken = 0; // entries not taken yet

    void reset()
    {
        views.clear();
        first = 0;
        untaken = 0;
    }
    void take(size_t index)
    {
        views[index].taken = true;
        --untaken;
        while (first < views.size() && views[first].taken)
            ++first;
    }
    void takeAll()
    {
        for (size_t i = first; i < views.size(); ++i)
            views[i].taken = true;
        first = views.size();
        untaken = 0;
    }
};

// The entries of one block being read, and the texts they need, one set
// per nesting level on this thread; kept between blocks for their memory.
class EntryScratch
{
public:
    struct Set
    {
        PendingEntries pending;
        OVEntryStore store;
    };

    EntryScratch()
    {
        if (t_depth == t_pool.size())
            t_pool.push_back(std::make_unique<Set>());
        m_set = t_pool[t_depth++].get();
        m_set->pending.reset();
        m_set->store.reset();
    }
    ~EntryScratch() { --t_depth; }
    EntryScratch(const EntryScratch&) = delete;
    EntryScratch& operator=(const EntryScratch&) = delete;
    Set& operator*() const { return *m_set; }

private:
    static thread_local std::vector<std::unique_ptr<Set>> t_pool;
    static thread_local size_t t_depth;
    Set* m_set;
};

thread_local std::vector<std::unique_ptr<EntryScratch::Set>> EntryScratch::t_pool;
thread_local size_t EntryScratch::t_depth = 0;

// The reads from a text under way on this thread, innermost first, each
// linked to the one it is nested in: each object with the entries that its
// members have not taken yet (null once they have become read entries).
// Held here rather than in the objects: only an object being read has any.
struct PendingRead
{
    const OVObject* object;
    PendingEntries* entries;
    PendingRead* outer; // the read this one is nested in
};
// A plain pointer: every member of every object read looks here, and a
// thread-local with a constructor would be reached through a call.
thread_local PendingRead* t_innermostRead = nullptr;

PendingRead* findPendingRead(const OVObject* object)
{
    for (PendingRead* read = t_innermostRead; read; read = read->outer) {
        if (read->object == object)
            return read;
    }
    return nullptr;
}

PendingEntries* pendingEntries(const OVObject* object)
{
    const PendingRead* read = findPendingRead(object);
    return read ? read->entries : nullptr;
}

// Registers the entries of one read for its duration.
class PendingReadScope
{
public:
    PendingReadScope(const OVObject* object, PendingEntries& entries)
        : m_read { object, &entries, t_innermostRead }
    {
        t_innermostRead = &m_read;
    }
    ~PendingReadScope() { t_innermostRead = m_read.outer; }
    PendingReadScope(const PendingReadScope&) = delete;
    PendingReadScope& operator=(const PendingReadScope&) = delete;

private:
    PendingRead m_read;
};

// The stream handed to serialise while reading from a text: serialise only
// tells reading from writing by it.
std::istream* readingMark()
{
    thread_local std::istringstream none;
    return &none;
}

} // namespace

struct OVObject::Impl
{
    // Owning: the entries of the last read that no member took.
    OVPtrArray<OVSerialisationEntry> m_readEntries { true };
    // Owned; null unless the object has connections.
    std::unique_ptr<OVConnectionData> m_connections;

    // The read entries of an object's record; none without a record.
    static const OVPtrArray<OVSerialisationEntry>& readEntries(const Impl* record)
    {
        static const OVPtrArray<OVSerialisationEntry> none { false };
        return record ? record->m_readEntries : none;
    }
};

OVObject::OVObject() = default;

OVObject::OVObject(const OVObject& source)
{
    *this = source;
}

OVObject& OVObject::operator=(const OVObject& source)
{
    if (&source == this)
        return *this;
    m_classId = source.m_classId;
    impl.reset();
    if (!source.impl)
        return *this;
    ensureRecord().m_readEntries.copyFrom(source.impl->m_readEntries);
    if (source.impl->m_connections)
        impl->m_connections = std::make_unique<OVConnectionData>(*source.impl->m_connections, this);
    dropEmptyRecord();
    return *this;
}

OVObject::~OVObject()
{
    if (!impl)
        return;
    impl->m_readEntries.clear();
    // reset() empties the pointer before deleting, so partners that call back
    // into this object during the clean-up find no connection data.
    impl->m_connections.reset();
}

OVObject::Impl& OVObject::ensureRecord()
{
    if (!impl)
        impl = std::make_unique<Impl>();
    return *impl;
}

void OVObject::dropEmptyRecord()
{
    if (impl && impl->m_readEntries.isEmpty() && !impl->m_connections)
        impl.reset();
}

std::ostream& OVObject::dump(std::ostream& os, int indent) const
{
    OVDump d("OVObject", os, indent);
    d.heading("Read Entries");
    for (const OVSerialisationEntry* entry : Impl::readEntries(impl.get())) {
        if (entry)
            entry->dump(os, indent + 1);
    }
    d.heading("Connections");
    if (OVConnectionData* connections = connectionData())
        connections->dump(os, indent + 1);
    return os;
}

int OVObject::serialise(std::istream*, std::ostream*, const std::string&, int)
{
    return OVErrC_ok;
}

void OVObject::initClassId() { }

int OVObject::classId() const
{
    return m_classId;
}

int OVObject::identifyClass(const std::string& className, OVCreateFunction create)
{
    // Every constructor of every stored object asks, level by level; the
    // registry never forgets a class, so the last answers of this thread
    // stay right and spare the search by name.
    struct Known
    {
        OVCreateFunction create = nullptr;
        std::string name;
        int id = -1;
    };
    thread_local Known known[4];
    thread_local size_t next = 0;
    for (const Known& each : known) {
        if (each.create == create && each.id >= 0 && each.name == className) {
            m_classId = each.id;
            return each.id;
        }
    }
    OVObjectIndex::instance()->add(className, create, m_classId);
    Known& slot = known[next++ % 4];
    slot.create = create;
    slot.name = className;
    slot.id = m_classId;
    return m_classId;
}

int OVObject::getIndexEntry(const std::string& className, OVObjectIndexEntry** entry) const
{
    const int id = m_classId;
    if (id < 0)
        return raiseInternalError(
            OVErrC_ObjectNotRegistered, OV_HERE, "Object has invalid id %d", id);
    OVObjectIndex* index = OVObjectIndex::instance();
    if (!className.empty()) {
        *entry = index->findByName(className);
        if (!*entry)
            return raiseInternalError(OVErrC_ObjectNotRegistered, OV_HERE,
                "Object %s not in class index", className.c_str());
        return OVErrC_ok;
    }
    *entry = index->findById(id);
    if (!*entry)
        return raiseInternalError(
            OVErrC_ObjectNotRegistered, OV_HERE, "Object %d not in class index", id);
    return OVErrC_ok;
}

OVObject* OVObject::clone() const
{
    const int id = m_classId;
    if (id < 0) {
        raiseInternalError(OVErrC_ObjectNotRegistered, OV_HERE, "Object has invalid id %d", id);
        return nullptr;
    }
    const OVObjectIndexEntry* entry = OVObjectIndex::instance()->findById(id);
    if (!entry) {
        raiseInternalError(OVErrC_ObjectNotRegistered, OV_HERE, "Object %d not in class index", id);
        return nullptr;
    }
    const OVCreateFunction create = entry->getCreateFunction();
    if (!create) {
        raiseInternalError(OVErrC_ObjectFuncNotRegistered, OV_HERE, "Object %d has no cloner.", id);
        return nullptr;
    }
    OVObject* copy = nullptr;
    int status = OVErrC_ok;
    try {
        status = create(&copy, this);
    } catch (const OVErrDetails&) {
        status = currentStatus();
    }
    if (!isError(status))
        return copy;
    delete copy;
    OV_TRACE();
    raiseInternalError(
        OVErrC_ObjectFuncNotRegistered, OV_HERE, "Create function failed for %d", id);
    return nullptr;
}

// ---------------------------------------------------------------------------

int OVObject::readFromStream(std::istream& in, int flags)
{
    try {
        const int status = readObject(in, nullptr, this, flags);
        OV_CHECK(status);
        return status;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

int OVObject::readFromText(const std::string& text, int flags)
{
    OVTextLines lines(text);
    try {
        const int status = readObjectLines(lines, nullptr, this, flags);
        OV_CHECK(status);
        return status;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

int OVObject::readMembersFrom(OVTextLines& lines, int flags)
{
    clearReadEntries();
    EntryScratch scratch;
    PendingEntries& pending = (*scratch).pending;
    std::vector<OVEntryView>& views = pending.views;
    // Whatever happens, the entries that no member took stay as read entries.
    const PendingReadScope readScope(this, pending);
    const auto readAll = [&]() -> int {
        for (;;) {
            OVEntryView entry;
            const int status = readEntryView(lines, entry, (*scratch).store);
            OV_CHECK(status);
            if (status == OVErrC_okEndOfRecord)
                break;
            views.push_back(entry);
        }
        // A block cut off by the end of the input is not a whole object.
        if (lines.exhausted())
            return raiseInternalError(
                OVErrC_FileTooShort, OV_HERE, "%s", "Could not find the end of the object block.");
        pending.untaken = views.size();
        OV_CHECK(serialise(readingMark(), nullptr, std::string(), flags));
        return OVErrC_ok;
    };
    int status = OVErrC_ok;
    try {
        status = readAll();
    } catch (const OVErrDetails&) {
        keepPendingEntries();
        OV_RETHROW();
    }
    keepPendingEntries();
    return status;
}

int OVObject::readEntries(std::istream& in)
{
    clearReadEntries();
    try {
        for (;;) {
            auto entry = std::make_unique<OVSerialisationEntry>();
            const int status = entry->read(in);
            OV_CHECK(status);
            if (status == OVErrC_okEndOfRecord) {
                // A block cut off by the end of the input is not a whole object.
                if (in.fail())
                    return raiseInternalError(OVErrC_FileTooShort, OV_HERE, "%s",
                        "Could not find the end of the object block.");
                return OVErrC_ok;
            }
            ensureRecord().m_readEntries.add(entry.release());
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

int OVObject::serialiseForWriting(std::ostream& out, int flags) const
{
    return const_cast<OVObject*>(this)->serialise(nullptr, &out, std::string(), flags);
}

int OVObject::writeObject(std::ostream& out, int flags) const
{
    try {
        OVObjectIndexEntry* entry = nullptr;
        OV_CHECK(getIndexEntry(std::string(), &entry));
        // Straight into the text of a text stream: no pass through the stream.
        std::string* text = OVTextOutStream::textOf(out);
        if (text)
            text->append(1, '{').append(entry->name()).append(1, '\n');
        else
            out << '{' << entry->name() << '\n';
        OV_CHECK(serialiseForWriting(out, flags));
        OV_CHECK(writeUnreadEntries(out));
        if (text) {
            text->append("}\n");
            OV_CHECK(OVTextOutStream::lineEnded(out));
        } else {
            out << "}\n";
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // The class and close lines are checked here: a failed write must not
    // pass for a complete block.
    if (!out.good())
        return raiseInternalError(OVErrC_FileWrite, OV_HERE, "%s", "Write operation failed.");
    return OVErrC_ok;
}

int OVObject::writeUnreadEntries(std::ostream& out) const
{
    try {
        for (const OVSerialisationEntry* entry : Impl::readEntries(impl.get())) {
            if (entry)
                OV_CHECK(entry->write(out));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVObject::copyFromSerialised(const OVObject& source, int flags)
{
    try {
        std::ostringstream text;
        OV_CHECK(source.writeObject(text, flags));
        std::istringstream in(text.str());
        OV_CHECK(readFromStream(in, flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

bool OVObject::serialisedEquals(const OVObject& other, int flags) const
{
    std::ostringstream mine;
    std::ostringstream theirs;
    // Statuses are not reported: a text cut short simply compares unequal.
    try {
        writeObject(mine, flags);
        other.writeObject(theirs, flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return mine.str() == theirs.str();
}

void OVObject::clearReadEntries()
{
    if (impl) {
        impl->m_readEntries.clear();
        dropEmptyRecord();
    }
    if (PendingEntries* pending = pendingEntries(this))
        pending->takeAll();
}

void OVObject::keepPendingEntries() const
{
    PendingRead* read = findPendingRead(this);
    if (!read || !read->entries)
        return;
    const std::vector<OVEntryView>& views = read->entries->views;
    for (size_t i = read->entries->first; i < views.size(); ++i) {
        const OVEntryView& entry = views[i];
        if (entry.taken)
            continue;
        // The entries belong to the object already: moving them into its
        // record changes nothing that it shows (const inspectors call this).
        const_cast<OVObject*>(this)->ensureRecord().m_readEntries.add(
            new OVSerialisationEntry(entry.type, std::string(entry.tag), std::string(entry.value)));
    }
    read->entries->takeAll();
    read->entries = nullptr;
}

int OVObject::readEntryCount() const
{
    keepPendingEntries();
    return Impl::readEntries(impl.get()).count();
}

OVSerialisationEntry* OVObject::readEntryAt(int index) const
{
    keepPendingEntries();
    return Impl::readEntries(impl.get()).valueAt(index);
}

int OVObject::removeReadEntry(int index)
{
    keepPendingEntries();
    // Without a record, the empty array reports the index out of range.
    OVPtrArray<OVSerialisationEntry> none { false };
    try {
        OV_CHECK((impl ? impl->m_readEntries : none).remove(index));
        dropEmptyRecord();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------

int OVObject::takeEntries(
    int entryType, const std::string_view& prefix, const std::string_view& tag, OVSrl& serialiser)
{
    const MemberTag name { prefix, tag };
    OV_CHECK(serialiser.clear());
    serialiser.setDefault();
    bool taken = false;
    if (PendingEntries* found = pendingEntries(this)) {
        PendingEntries& pending = *found;
        for (size_t i = pending.first; pending.untaken > 0 && i < pending.views.size(); ++i) {
            const OVEntryView& entry = pending.views[i];
            if (entry.taken || !name.matches(entry.tag)
                || (entryType != AnyEntryType && entry.type != entryType))
                continue;
            OV_CHECK(serialiser.readText(entry.value));
            pending.take(i);
            taken = true;
            if (!serialiser.isMultiple())
                break;
        }
        return serialiser.isMultiple() || taken ? OVErrC_ok : OVErrC_okEndOfFile;
    }
    // A single member whose tag is absent keeps its default, or its old value.
    const int absent = serialiser.isMultiple() ? OVErrC_ok : OVErrC_okEndOfFile;
    if (!impl)
        return absent;
    OVPtrArray<OVSerialisationEntry>& entries = impl->m_readEntries;
    for (int i = 0; i < entries.count();) {
        const OVSerialisationEntry* entry = entries[i];
        if (!entry || !name.matches(entry->getTag())
            || (entryType != AnyEntryType && entry->getEntryType() != entryType)) {
            ++i;
            continue;
        }
        OV_CHECK(serialiser.readText(entry->getValue()));
        OV_CHECK(entries.remove(i));
        taken = true;
        if (!serialiser.isMultiple())
            break;
    }
    dropEmptyRecord();
    return taken ? OVErrC_ok : absent;
}

bool OVObject::hasTaggedLeftover(const std::string_view& prefix, const std::string_view& tag) const
{
    const MemberTag name { prefix, tag };
    for (const OVSerialisationEntry* entry : Impl::readEntries(impl.get())) {
        if (entry && entry->getEntryType() == OVSerialisationEntry::TaggedValue
            && name.matches(entry->getTag()))
            return true;
    }
    return false;
}

int OVObject::serialiseValueOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
    const std::string_view& tag, OVSrl& serialiser)
{
    try {
        if (in) {
            const int status
                = takeEntries(OVSerialisationEntry::TaggedValue, prefix, tag, serialiser);
            OV_CHECK(status);
            return status;
        }
        if (!out)
            return OVErrC_ok;
        // A default value is not written, unless a leftover entry carries the
        // same tag: that entry would otherwise be taken for the member on the
        // next read.
        const bool skipDefault = serialiser.isMultiple() || !hasTaggedLeftover(prefix, tag);
        for (int i = 0; i < serialiser.count(); ++i) {
            if (skipDefault && serialiser.isDefault())
                continue;
            OV_CHECK(writeTaggedSrlValue(prefix, tag, serialiser, i, *out));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVObject::serialiseObjectOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
    const std::string_view& tag, OVSrl& serialiser)
{
    try {
        if (in) {
            const int status = takeEntries(OVSerialisationEntry::Member, prefix, tag, serialiser);
            OV_CHECK(status);
            return status;
        }
        if (!out || serialiser.count() == 0)
            return OVErrC_ok;
        const std::string fullTag = MemberTag { prefix, tag }.text();
        for (int i = 0; i < serialiser.count(); ++i) {
            OV_CHECK(writeMemberLine(fullTag, *out));
            OV_CHECK(serialiser.writeValue(*out, i));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVObject::serialiseStringOf(std::istream* in, std::ostream* out, const std::string_view& prefix,
    const std::string_view& tag, std::string& member, bool emptyIsDefault)
{
    TextSrl serialiser(&member, emptyIsDefault);
    return serialiseValue(in, out, prefix, tag, serialiser);
}

int OVObject::serialiseStringArrayOf(std::istream* in, std::ostream* out,
    const std::string_view& prefix, const std::string_view& tag, OVPtrArray<std::string>& member)
{
    TextListSrl<OVPtrArray<std::string>> serialiser(&member);
    return serialiseTextList(in, out, prefix, tag, serialiser);
}

int OVObject::serialiseStringVectorOf(std::istream* in, std::ostream* out,
    const std::string_view& prefix, const std::string_view& tag, std::vector<std::string>& member)
{
    TextListSrl<std::vector<std::string>> serialiser(&member);
    return serialiseTextList(in, out, prefix, tag, serialiser);
}

// Lists of texts take every entry with their tag, whatever its kind.
int OVObject::serialiseTextList(std::istream* in, std::ostream* out, const std::string_view& prefix,
    const std::string_view& tag, OVSrl& serialiser)
{
    if (!in)
        return serialiseValue(in, out, prefix, tag, serialiser);
    try {
        OV_CHECK(takeEntries(AnyEntryType, prefix, tag, serialiser));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------

int OVObject::emitSignal(const OVSignal* signal, void* argument)
{
    OVConnectionData* connections = connectionData();
    if (!connections)
        return OVErrC_ok;
    try {
        OV_CHECK(connections->emitSignal(signal, argument));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVObject::disconnect(OVObject* other)
{
    OVConnectionData* connections = connectionData();
    if (!connections)
        return OVErrC_ok;
    try {
        OV_CHECK(connections->disconnect(other));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVObject::connectSignal(const OVSignal* signal, OVObject* receiver, OVSignalHandler handler)
{
    OV_ASSERT(receiver != nullptr);
    ensureConnectionData().addConnection(signal, receiver, handler);
    receiver->ensureConnectionData().addConnectedObject(this);
    return OVErrC_ok;
}

OVConnectionData* OVObject::connectionData() const
{
    return impl ? impl->m_connections.get() : nullptr;
}

OVConnectionData& OVObject::ensureConnectionData()
{
    Impl& record = ensureRecord();
    if (!record.m_connections)
        record.m_connections = std::make_unique<OVConnectionData>(this);
    return *record.m_connections;
}

} // namespace Omvari

// OVDump: the indented writer behind every class's debug dump operation.
#pragma once

#include <cstddef>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Omvari {

// Writes one object's dump: the class line at construction, then member
// entries that are queued and written as one aligned group at each heading
// and at destruction.  Nested objects write straight to the stream after a
// heading, so the parent's queued entries always come first.
//
// Typical use inside `std::ostream& X::dump(std::ostream& os, int indent) const`:
//
//     OVDump d("X", os, indent);
//     OV_DUMP(d, impl->m_id);                  // label "id"
//     d.addArray("impl->m_values", impl->m_values);
//     d.addObject("impl->m_owner", *impl->m_owner);
//     d.base<Base>(*this);                     // "Base Class" + Base::dump
//     return os;
class OVDump
{
public:
    OVDump(const std::string& className, std::ostream& stream, int indent);
    virtual ~OVDump();
    OVDump(const OVDump&) = delete;
    OVDump& operator=(const OVDump&) = delete;

    // Queues one entry under memberLabel(member, index); writes nothing yet.
    void add(const std::string& member, const std::string& value, int index = -1);
    void add(const std::string& member, const char* value, int index = -1);
    // Any other value in its stream form (numbers in decimal, booleans as 1/0).
    template <class T> void add(const std::string& member, const T& value, int index = -1)
    {
        add(member, toText(value), index);
    }

    // Queues each element of a value array under the array's name and its position.
    template <class C> void addArray(const std::string& member, const C& values)
    {
        const int n = static_cast<int>(sizeOf(values, 0));
        for (int i = 0; i < n; ++i)
            add(member, values[i], i);
    }

    // Heading with the member's name, then the object's own dump one level deeper.
    // Accepts a reference or a pointer; a null pointer writes only the heading.
    template <class T>
    std::ostream& addObject(const std::string& member, const T& object, int index = -1)
    {
        heading(member, index);
        dumpNested(object);
        return stream();
    }

    // Each element of an array of objects (or of pointers to objects) under its position.
    template <class C> void addObjects(const std::string& member, const C& objects)
    {
        const int n = static_cast<int>(sizeOf(objects, 0));
        for (int i = 0; i < n; ++i)
            addObject(member, objects[i], i);
    }

    // "Base Class" heading followed by B's own dump (not the override) one level deeper.
    template <class B, class D> std::ostream& base(const D& self)
    {
        heading("Base Class");
        static_cast<const B&>(self).B::dump(stream(), indent() + 1);
        return stream();
    }

    // Flushes the queue, then writes " " + label on its own line.
    std::ostream& heading(const std::string& name, int index = -1);
    // Writes the queued entries aligned on the group's longest label.
    std::ostream& flush();

    int indent() const;
    std::ostream& stream() const;
    std::string indentText() const;

    // name without one leading "impl->", then without one leading "m_",
    // followed by "[index]" when index >= 0.
    static std::string memberLabel(const std::string& name, int index);
    // Indent text for a level: 4 blanks a level, none at 0 or below.
    static std::string indentText(int indent);

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The stream form of a value, written in the C locale.
    template <class T> static std::string toText(const T& value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }

private:
    // Element count of an array: count() (the pointer arrays) before size()
    // (standard containers), or the extent of a built-in array.
    template <class C> static auto sizeOf(const C& c, int) -> decltype(c.count())
    {
        return c.count();
    }
    template <class C> static auto sizeOf(const C& c, long) -> decltype(c.size())
    {
        return c.size();
    }
    template <class T, std::size_t N> static std::size_t sizeOf(const T (&)[N], int) { return N; }

    template <class T> void dumpNested(const T* object)
    {
        if (object)
            object->dump(stream(), indent() + 1);
    }
    template <class T> void dumpNested(T* object) { dumpNested(static_cast<const T*>(object)); }
    template <class T> void dumpNested(const T& object) { object.dump(stream(), indent() + 1); }

    // A newline followed by a flush of the stream, so each line reaches its target at once.
    void endLine() const;

    std::string m_className; // written on the class line
    std::ostream& m_stream; // not owned; outlives the writer
    int m_indent; // nesting level of this dump
    std::vector<std::pair<std::string, std::string>> m_queue; // (label, value) until flushed
};

// Dumps any object with a dump(stream, indent) operation at indent 0; returns os.
template <class T> std::ostream& dumpObject(std::ostream& os, const T& object)
{
    object.dump(os, 0);
    return os;
}

} // namespace Omvari

// Queues a member under its own spelling, e.g. OV_DUMP(d, impl->m_name) -> label "name".
#define OV_DUMP(writer, member) (writer).add(#member, (member))

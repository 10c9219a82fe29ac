// Member serialisers: OVSrl and the templates that read and write one member of a stored object.
#pragma once

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"

#include <iomanip>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Omvari {

// A member serialiser: made on the stack inside serialise for one helper call;
// it holds a pointer to the member and owns nothing.
class OVSrl
{
public:
    OVSrl() = default;
    virtual ~OVSrl();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // Several entries may carry the member's tag.
    virtual bool isMultiple() const { return false; }
    // Number of values to write.
    virtual int count() const { return 1; }
    // The value equals its declared default (and so is not written).
    virtual bool isDefault() const { return false; }
    virtual void setDefault() { }
    virtual int clear() { return OVErrC_ok; }
    // Reads one value from the stream into the member.
    virtual int readValue(std::istream& in) { return OVErrC_ok; }
    // Writes the value at index.
    virtual int writeValue(std::ostream& out, int index) { return OVErrC_ok; }
    // The member helpers read and write through these two.  The defaults
    // hand the text to readValue and writeValue through a stream in the C
    // locale; a serialiser overrides them to convert its values directly.
    // Reads one value from its unescaped text.
    virtual int readText(std::string_view text);
    // Appends the value at index, unescaped, to out.
    virtual int appendText(std::string& out, int index);

protected:
    // Raises OVErrC_ArrayBounds with the formatted details.
    static int rangeError(const std::string& location, const char* format, ...)
        OV_PRINTF_FORMAT(2, 3);
};

// Direct conversions of the common value types, in the same text as the
// stream's; false where the stream must decide (any text not in the form the
// writer gives, and the types without a conversion of their own).  Types of
// other libraries add overloads beside their stream operators.
bool parseSrlText(std::string_view text, int& value);
bool parseSrlText(std::string_view text, bool& value);
bool parseSrlText(std::string_view text, char& value);
bool parseSrlText(std::string_view text, double& value);
template <class T> bool parseSrlText(std::string_view, T&)
{
    return false;
}
bool appendSrlText(std::string& out, int value, int precision);
bool appendSrlText(std::string& out, bool value, int precision);
bool appendSrlText(std::string& out, char value, int precision);
bool appendSrlText(std::string& out, double value, int precision);
template <class T> bool appendSrlText(std::string&, const T&, int)
{
    return false;
}

// A value's text form.  A precision above 0 gives fixed notation with that
// many decimals; otherwise the stream's default formatting, except that a
// double is written in the shortest form that reads back to the same value
// (unchanged where six significant digits already do).
void writeDouble(std::ostream& out, double value, int precision);
template <class T> void writeSrlValue(std::ostream& out, const T& value, int precision)
{
    if (precision > 0)
        out << std::fixed << std::setprecision(precision);
    out << value;
}
inline void writeSrlValue(std::ostream& out, const double& value, int precision)
{
    writeDouble(out, value, precision);
}

// A single value member, optionally with a declared default that is not
// written and is restored when the tag is absent.
template <class T> class OVSrlValue : public OVSrl
{
public:
    explicit OVSrlValue(T* member)
        : m_member(member)
    {
    }
    OVSrlValue(T* member, const T& defaultValue, int precision = -1)
        : m_member(member)
        , m_default(defaultValue)
        , m_hasDefault(true)
        , m_precision(precision)
    {
    }
    // Above 0: fixed notation with that many decimals.
    void setPrecision(int precision) { m_precision = precision; }

    bool isDefault() const override { return m_hasDefault && *m_member == m_default; }
    void setDefault() override
    {
        if (m_hasDefault)
            *m_member = m_default;
    }
    // A value that does not parse is not reported: the member keeps what the
    // extraction left.
    int readValue(std::istream& in) override
    {
        in >> *m_member;
        return OVErrC_ok;
    }
    int writeValue(std::ostream& out, int) override
    {
        writeSrlValue(out, *m_member, m_precision);
        return OVErrC_ok;
    }
    int readText(std::string_view text) override
    {
        return parseSrlText(text, *m_member) ? OVErrC_ok : OVSrl::readText(text);
    }
    int appendText(std::string& out, int index) override
    {
        return appendSrlText(out, *m_member, m_precision) ? OVErrC_ok
                                                          : OVSrl::appendText(out, index);
    }

private:
    T* m_member; // the member serialised
    T m_default {}; // declared default, when m_hasDefault
    bool m_hasDefault = false;
    int m_precision = -1; // -1: the stream's own formatting
};

// A member object that already exists; it is read in place.
template <class T> class OVSrlObject : public OVSrl
{
public:
    OVSrlObject(T* object, int flags)
        : m_object(object)
        , m_flags(flags)
    {
    }

    std::ostream& dump(std::ostream& os, int indent) const override
    {
        OVDump d("OVSrlObject", os, indent);
        return d.base<OVSrl>(*this);
    }
    int readValue(std::istream& in) override
    {
        if (isFatalError(m_object->readFromStream(in, m_flags)))
            return OV_TRACE();
        return OVErrC_ok;
    }
    int readText(std::string_view text) override
    {
        OVTextLines lines(text);
        if (isFatalError(readObjectLines(lines, nullptr, m_object, m_flags)))
            return OV_TRACE();
        return OVErrC_ok;
    }
    int writeValue(std::ostream& out, int) override
    {
        if (isFatalError(m_object->writeObject(out, m_flags)))
            return OV_TRACE();
        return OVErrC_ok;
    }

private:
    T* m_object; // not owned
    int m_flags; // handed on to the member object's serialise
};

// A list of member objects: each block creates one object of T.
template <class T> class OVSrlObjectArray : public OVSrl
{
public:
    OVSrlObjectArray(OVPtrArray<T>* array, int flags)
        : m_array(array)
        , m_flags(flags)
    {
    }

    std::ostream& dump(std::ostream& os, int indent) const override
    {
        OVDump d("OVSrlObjectArray", os, indent);
        return d.base<OVSrl>(*this);
    }
    bool isMultiple() const override { return true; }
    int count() const override { return m_array->count(); }
    int clear() override
    {
        m_array->clear();
        return OVErrC_ok;
    }
    int readValue(std::istream& in) override
    {
        return readOne([&](OVObject** created) { return createFromStream(in, created, m_flags); });
    }
    int readText(std::string_view text) override
    {
        return readOne(
            [&](OVObject** created) { return createFromTextView(text, created, m_flags); });
    }
    int writeValue(std::ostream& out, int index) override
    {
        if (index < 0 || index >= count())
            return rangeError(OV_HERE, "Array index %d out of bounds %d", index, count());
        if (isFatalError((*m_array)[index]->writeObject(out, m_flags)))
            return OV_TRACE();
        return OVErrC_ok;
    }

private:
    // Adds the object that read creates.
    template <class Read> int readOne(Read read)
    {
        OVObject* created = nullptr;
        int status = OVErrC_ok;
        try {
            status = read(&created);
        } catch (const OVErrDetails&) {
            delete created; // the reader hands over the object even when it fails
            OV_RETHROW();
        }
        std::unique_ptr<OVObject> object(created);
        if (isFatalError(status))
            return OV_TRACE();
        if (!object)
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", "Object read failed.");
        T* typed = dynamic_cast<T*>(object.get());
        if (!typed)
            return raiseInternalError(OVErrC_DynamicCast, OV_HERE, "%s", "Object read failed.");
        object.release();
        m_array->add(typed);
        return OVErrC_ok;
    }

    OVPtrArray<T>* m_array; // not owned; an owning array deletes on clear
    int m_flags; // handed on to each element's serialise
};

// A list of values held in a standard vector.
template <class T> class OVSrlValueVector : public OVSrl
{
public:
    explicit OVSrlValueVector(std::vector<T>* vector)
        : m_vector(vector)
    {
    }

    bool isMultiple() const override { return true; }
    int count() const override { return static_cast<int>(m_vector->size()); }
    int clear() override
    {
        m_vector->clear();
        return OVErrC_ok;
    }
    int readValue(std::istream& in) override
    {
        T value {};
        in >> value;
        m_vector->push_back(value);
        return OVErrC_ok;
    }
    int writeValue(std::ostream& out, int index) override
    {
        if (index < 0 || index >= count())
            return rangeError(OV_HERE, "Index %d out of range %d", index, count());
        const T value = (*m_vector)[static_cast<size_t>(index)];
        writeSrlValue(out, value, -1);
        return OVErrC_ok;
    }
    int readText(std::string_view text) override
    {
        T value {};
        if (!parseSrlText(text, value))
            return OVSrl::readText(text);
        m_vector->push_back(value);
        return OVErrC_ok;
    }
    int appendText(std::string& out, int index) override
    {
        if (index < 0 || index >= count())
            return rangeError(OV_HERE, "Index %d out of range %d", index, count());
        const T value = (*m_vector)[static_cast<size_t>(index)];
        return appendSrlText(out, value, -1) ? OVErrC_ok : OVSrl::appendText(out, index);
    }

private:
    std::vector<T>* m_vector; // not owned
};

// A list of values held in a pointer array.
template <class T> class OVSrlValueArray : public OVSrl
{
public:
    explicit OVSrlValueArray(OVPtrArray<T>* array)
        : m_array(array)
    {
    }

    std::ostream& dump(std::ostream& os, int indent) const override
    {
        OVDump d("OVSrlValueArray", os, indent);
        return d.base<OVSrl>(*this);
    }
    bool isMultiple() const override { return true; }
    int count() const override { return m_array->count(); }
    int clear() override
    {
        m_array->clear();
        return OVErrC_ok;
    }
    int readValue(std::istream& in) override
    {
        T* value = new T();
        m_array->add(value);
        in >> *value;
        return OVErrC_ok;
    }
    int writeValue(std::ostream& out, int index) override
    {
        if (index < 0 || index >= count())
            return rangeError(OV_HERE, "Index %d out of range %d", index, count());
        writeSrlValue(out, *(*m_array)[index], -1);
        return OVErrC_ok;
    }
    int readText(std::string_view text) override
    {
        T value {};
        if (!parseSrlText(text, value))
            return OVSrl::readText(text);
        m_array->add(new T(value));
        return OVErrC_ok;
    }
    int appendText(std::string& out, int index) override
    {
        if (index < 0 || index >= count())
            return rangeError(OV_HERE, "Index %d out of range %d", index, count());
        return appendSrlText(out, *(*m_array)[index], -1) ? OVErrC_ok
                                                          : OVSrl::appendText(out, index);
    }

private:
    OVPtrArray<T>* m_array; // not owned; an owning array deletes on clear
};

// key=value texts indexed by key.  With m_forceUnique a repeated key moves to
// the end with its new value; without it the new value replaces the earlier
// one in place, so every element stays reachable by its key.
class OVSrlStringMapArray : public OVSrl
{
public:
    using Map = OVPtrArrayIndex<std::string, std::string>;

    OVSrlStringMapArray(Map* map, bool forceUnique)
        : m_map(map)
        , m_forceUnique(forceUnique)
    {
    }

    std::ostream& dump(std::ostream& os, int indent) const override;
    bool isMultiple() const override { return true; }
    int count() const override;
    int clear() override;
    int readValue(std::istream& in) override;
    int writeValue(std::ostream& out, int index) override;
    int readText(std::string_view text) override;
    int appendText(std::string& out, int index) override;

private:
    Map* m_map; // not owned
    bool m_forceUnique; // a repeated key replaces the earlier element
};

} // namespace Omvari

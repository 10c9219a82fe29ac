// Fuzzes the object reader: any input ends in an object or an error, and what
// the writer makes of a read object reads back into the same text.
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// One class with a member of each serialiser kind and children of its own
// class, so nesting goes as deep as the input says.
class Item : public OVObject
{
public:
    Item() { initClassId(); }
    Item(const Item& other)
        : OVObject(other)
        , m_number(other.m_number)
        , m_real(other.m_real)
        , m_text(other.m_text)
        , m_list(other.m_list)
        , m_words(other.m_words)
    {
        initClassId();
        m_map.copyFrom(other.m_map);
        m_child.copyFrom(other.m_child);
    }
    static int create(OVObject** out, const OVObject* source)
    {
        return createObjectOf<Item>(out, source, "Item");
    }
    void initClassId() override { identifyClass("Item", &create); }
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override
    {
        OVSrlValue<int> number(&m_number, -2);
        OV_CHECK(serialiseValue(in, out, prefix, "n", number));
        OVSrlValue<double> real(&m_real);
        OV_CHECK(serialiseValue(in, out, prefix, "r", real));
        OV_CHECK(serialiseString(in, out, prefix, "t", m_text, true));
        OVSrlValueVector<int> list(&m_list);
        OV_CHECK(serialiseValue(in, out, prefix, "l", list));
        OV_CHECK(serialiseStringVector(in, out, prefix, "w", m_words));
        OVSrlStringMapArray map(&m_map, true);
        OV_CHECK(serialiseValue(in, out, prefix, "q", map));
        OVSrlObjectArray<Item> child(&m_child, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "c", child));
        return OVObject::serialise(in, out, "OVObject", flags);
    }

    int m_number = -2;
    double m_real = 0;
    std::string m_text;
    std::vector<int> m_list;
    std::vector<std::string> m_words;
    OVPtrArrayIndex<std::string, std::string> m_map { true };
    OVPtrArray<Item> m_child { true };
};

const OVObjectRegistrar itemRegistrar("Item", &Item::create);

// Every raised error is expected here: keep the pending stack empty.
void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// The object's text, or nothing when it cannot be written.
bool writeText(const OVObject& object, std::string& text)
{
    std::ostringstream out;
    try {
        if (isError(object.writeObject(out, 0)))
            return false;
    } catch (const OVErrDetails&) {
        return false;
    }
    text = out.str();
    return true;
}

// Read from the text in place, or (fromStream) line by line from a stream:
// both readers must come to the same object.
std::unique_ptr<OVObject> readText(const std::string& text, bool fromStream = false)
{
    OVObject* object = nullptr;
    std::istringstream in(text);
    try {
        const int status
            = fromStream ? createFromStream(in, &object, 0) : createFromText(text, &object, 0);
        if (isError(status)) {
            delete object;
            return nullptr;
        }
    } catch (const OVErrDetails&) {
        delete object;
        return nullptr;
    }
    return std::unique_ptr<OVObject>(object);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OVError::instance()->setStream(nullptr, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<OVObject> object = readText(input);
    std::string first;
    const bool written = object && writeText(*object, first);
    dropPendingErrors();
    std::unique_ptr<OVObject> streamed = readText(input, true);
    std::string viaStream;
    const bool streamWritten = streamed && writeText(*streamed, viaStream);
    if (written != streamWritten || first != viaStream) {
        std::fprintf(stderr, "read in place:\n%s\nread from a stream:\n%s\n", first.c_str(),
            viaStream.c_str());
        std::abort();
    }
    if (written) {
        // Text the writer produced is a fixed point of reading and writing.
        std::unique_ptr<OVObject> again = readText(first);
        std::string second;
        if (!again || !writeText(*again, second) || second != first) {
            std::fprintf(stderr, "written:\n%s\nrewritten:\n%s\n", first.c_str(), second.c_str());
            std::abort();
        }
    }
    dropPendingErrors();
    return 0;
}

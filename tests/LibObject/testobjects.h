// Small stored classes and helpers shared by the object-model tests.
#pragma once

#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OvTest {

using namespace Omvari;

// One shift of a day type: the smallest class with value and text members.
class DayTypeEntry : public OVObject
{
public:
    DayTypeEntry() { initClassId(); }
    DayTypeEntry(const DayTypeEntry& other);
    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;

    int m_start = 0;
    int m_end = 0;
    int m_timeType = 0;
    std::string m_comment;
};

// A day type: values and a list of member objects.
class DayType : public OVObject
{
public:
    DayType() { initClassId(); }
    DayType(const DayType& other);
    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    int m_id = 0;
    std::string m_name;
    OVPtrArray<DayTypeEntry> m_entry { true };
};

// A class with one member of every serialiser kind.
class Sample : public OVObject
{
public:
    Sample() { initClassId(); }
    Sample(const Sample& other);
    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;

    int m_withDefault = -2; // "wd", default -2
    int m_plain = 0; // "pl", no default
    double m_real = 0; // "re"
    bool m_flag = false; // "fl"
    char m_letter = 'O'; // "le"
    std::string m_text; // "tx", empty is default
    std::string m_label; // "lb", always written
    std::vector<int> m_numbers; // "nu"
    std::vector<bool> m_bits; // "bi"
    OVPtrArray<std::string> m_notes { true }; // "no"
    std::vector<std::string> m_words; // "wo"
    OVPtrArrayIndex<std::string, std::string> m_qualifier { true }; // "qualifier"
    OVPtrArray<int> m_values { true }; // "va"
    DayTypeEntry m_inner; // "in"
    OVPtrArray<DayTypeEntry> m_entries { true }; // "entry"
    OVCalcPair<double> m_priority; // "pr"
};

// Derived from Sample: its base members carry the prefix "D".
class SampleChild : public Sample
{
public:
    SampleChild() { initClassId(); }
    SampleChild(const SampleChild& other)
        : Sample(other)
        , m_extra(other.m_extra)
    {
        initClassId();
    }
    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;

    int m_extra = 0; // "x"
};

// A node with children of its own class: nesting as deep as the text says.
class Node : public OVObject
{
public:
    Node() { initClassId(); }
    Node(const Node& other);
    static int create(OVObject** out, const OVObject* source);
    void initClassId() override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;

    int m_value = 0;
    OVPtrArray<Node> m_child { true };
};

// Registered without a create function.
class NoCreate : public OVObject
{
public:
    NoCreate() { initClassId(); }
    void initClassId() override;
};

} // namespace OvTest

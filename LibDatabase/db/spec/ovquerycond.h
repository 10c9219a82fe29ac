// OVQueryCond and its five kinds: what a query tests of the objects it binds.
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDBLookup;
class OVDump;

// A condition names the object kinds it binds (container tags), the value it
// tests and free name=value qualifiers.  The base passes nothing; each kind
// adds one rule.  Query fields derive from it and reuse the first three parts.
class OVQueryCond : public OVObject
{
public:
    OVQueryCond();
    // objectText is split at "+", qualifierText at "," (each piece by
    // addQualifier); see splitQueryText for the piece rules.
    OVQueryCond(
        const std::string& objectText, const std::string& field, const std::string& qualifierText);
    OVQueryCond(const OVQueryCond& source);
    OVQueryCond& operator=(const OVQueryCond& source);
    ~OVQueryCond() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "object" (one line per name), "field", "qualifier" (one line per entry),
    // then the OVObject part under "OVObject".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // Whether value passes; the base passes nothing.
    virtual bool matches(const std::string& value, const OVDBLookup* database) const;

    void copyFrom(const OVQueryCond& source);

    // "name=value": splits at the first "="; an empty name adds nothing.  A
    // later entry under a name replaces the earlier one.
    int addQualifier(const std::string& piece);
    // The value under name, empty when there is none.
    std::string getMapValue(const std::string& name) const;
    // Entries in order as name=value, joined with ",".
    std::string getQualifierText() const;

    int getObjectCount() const;
    // Empty for an index out of range.
    std::string getObject(int index) const;
    // The object names joined with "+".
    std::string getObjectText() const;
    const std::string& getField() const;

protected:
    // The dump lines of the base members, for the kinds' own dumps.
    void dumpMembers(OVDump& d) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The pieces of text between separators: empty pieces between two separators
// stay, a final empty piece (after a trailing separator, or of an empty text)
// is dropped, nothing is trimmed.
std::vector<std::string> splitQueryText(const std::string& text, char separator);

// Passes when the value, read as a C integer, equals the id; id -1 passes all.
class OVQueryCondId : public OVQueryCond
{
public:
    OVQueryCondId();
    OVQueryCondId(const std::string& objectText, int id, const std::string& qualifierText);
    OVQueryCondId(const OVQueryCondId& source);
    OVQueryCondId& operator=(const OVQueryCondId& source);
    ~OVQueryCondId() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    bool matches(const std::string& value, const OVDBLookup* database) const override;

    int getId() const { return m_id; }

private:
    int m_id = -1; // -1 passes every object
};

// A numeric range test on the value read as a C double (a text without a
// leading number counts as 0).  Both bounds are inclusive within epsilon.
class OVQueryCondNum : public OVQueryCond
{
public:
    enum Type { Any = 0, AtLeast = 1, AtMost = 2, Between = 3, Equal = 4, NotEqual = 5 };

    OVQueryCondNum();
    OVQueryCondNum(const std::string& objectText, const std::string& field,
        const std::string& qualifierText, int type, double minimum, double maximum);
    OVQueryCondNum(const OVQueryCondNum& source);
    OVQueryCondNum& operator=(const OVQueryCondNum& source);
    ~OVQueryCondNum() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    bool matches(const std::string& value, const OVDBLookup* database) const override;

    int getConditionType() const { return m_conditionType; }
    double getMinimum() const { return m_minimum; }
    double getMaximum() const { return m_maximum; }

private:
    int m_conditionType = Any; // one of Type; other values pass everything
    double m_minimum = 0.0; // lower bound, or the compared number of Equal/NotEqual
    double m_maximum = 0.0; // upper bound
    double m_epsilon = 1e-10; // tolerance of every comparison
};

// The whole value matches the pattern, letter case ignored; an invalid
// pattern matches nothing.
class OVQueryCondRegex : public OVQueryCond
{
public:
    OVQueryCondRegex();
    OVQueryCondRegex(const std::string& objectText, const std::string& field,
        const std::string& pattern, const std::string& qualifierText);
    OVQueryCondRegex(const OVQueryCondRegex& source);
    OVQueryCondRegex& operator=(const OVQueryCondRegex& source);
    ~OVQueryCondRegex() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    bool matches(const std::string& value, const OVDBLookup* database) const override;

    const std::string& getText() const { return m_text; }

private:
    std::string m_text; // the pattern, in Qt's regular-expression syntax
};

// The value is the object spec name of the bound object: it passes when it is the
// named spec or inherits it directly, or, with a non-empty "Exact"
// qualifier, only when it equals the name byte for byte.
class OVQueryCondSpec : public OVQueryCond
{
public:
    OVQueryCondSpec();
    OVQueryCondSpec(
        const std::string& objectText, const std::string& spec, const std::string& qualifierText);
    OVQueryCondSpec(const OVQueryCondSpec& source);
    OVQueryCondSpec& operator=(const OVQueryCondSpec& source);
    ~OVQueryCondSpec() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    bool matches(const std::string& value, const OVDBLookup* database) const override;

    const std::string& getSpec() const { return m_spec; }

private:
    std::string m_spec; // the object spec name tested for
};

// The value equals the text byte for byte.
class OVQueryCondText : public OVQueryCond
{
public:
    OVQueryCondText();
    OVQueryCondText(const std::string& objectText, const std::string& field,
        const std::string& text, const std::string& qualifierText);
    OVQueryCondText(const OVQueryCondText& source);
    OVQueryCondText& operator=(const OVQueryCondText& source);
    ~OVQueryCondText() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    bool matches(const std::string& value, const OVDBLookup* database) const override;

    const std::string& getText() const { return m_text; }

private:
    std::string m_text; // the text the value must equal
};

} // namespace Omvari

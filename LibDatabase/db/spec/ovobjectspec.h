// OVObjectSpec: an object specification (entry type) and OVObjectSpecChild, its allowed children.
#pragma once

#include "LibDatabase/db/object/ovdbobject.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Omvari {

class OVVarSpec;

// One kind of child that objects of a spec may or must have.  The names come
// from the definition; the ids are worked out when the owning spec is
// resolved and are not stored.
class OVObjectSpecChild : public OVObject
{
public:
    OVObjectSpecChild(const std::string& specName, const std::string& defaultSpecName,
        const std::string& memberTag, bool mandatory, bool array, bool addCreate, int lineNo);
    OVObjectSpecChild();
    OVObjectSpecChild(const OVObjectSpecChild& other);
    OVObjectSpecChild& operator=(const OVObjectSpecChild& other);
    ~OVObjectSpecChild() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "N" "E" "M" texts, then "D" "A" "C" flags.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // Every member, the ids and the line included.
    OVObjectSpecChild& copyFrom(const OVObjectSpecChild& other);
    // Ids and line -1, texts empty, flags false.
    void clear();

    int getSpecId() const { return m_specId; }
    void setSpecId(int id) { m_specId = id; }
    const std::string& getSpecName() const { return m_specName; }
    int getDefaultSpecId() const { return m_defaultSpecId; }
    void setDefaultSpecId(int id) { m_defaultSpecId = id; }
    const std::string& getDefaultSpecName() const { return m_defaultSpecName; }
    const std::string& getMemberTag() const { return m_memberTag; }
    bool isMandatory() const { return m_mandatory; }
    bool isArray() const { return m_array; }
    bool isAddCreate() const { return m_addCreate; }
    int getLineNo() const { return m_lineNo; }

private:
    int m_specId = -1; // spec that children filling this entry must have or inherit
    std::string m_specName; // its name, as written
    int m_defaultSpecId = -1; // spec given to a child the database creates
    std::string m_defaultSpecName; // empty: the entry's own spec
    std::string m_memberTag; // a child fills the entry with its own member tag
    bool m_mandatory = false; // at least one child; created when missing
    bool m_array = false; // several children allowed
    bool m_addCreate = false; // created with a new object when children are asked for
    int m_lineNo = -1; // body line of the definition, for messages
};

// The schema of one kind of stored object: its variable specifications, the
// children it may have, the specs it inherits from, two flags and its scripts
// (held in the script list of the stored object).  The definition is built
// from the source text by compile and inheritFrom; a spec owns its var specs
// and child entries.
class OVObjectSpec : public OVDBObject
{
public:
    explicit OVObjectSpec(const std::string& name = std::string());
    OVObjectSpec(const OVObjectSpec& other);
    ~OVObjectSpec() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "name", "varSpec", "child", "baseOnly", "defunct", "inherit", "text",
    // then the base part under "DB".  Reading forgets the source location.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // A spec never gets a spec applied to it, and event triggers skip it.
    bool usesObjectSpec() const override;
    bool usesTriggers() const override;
    // When anything of it runs: the text, which holds the expressions and
    // scripts (a spec made without one gives its var specs and scripts),
    // then each spec of its chain of bases by name with its definition.
    void appendScriptBearingText(std::string& out) const override;
    // What a spec that inherits this one by name takes from it: the text,
    // or for a spec made without one its var specs and scripts.
    void appendDefinitionText(std::string& out) const;

    using OVDBObject::copyFrom;
    // The base copy, then deep copies of the definition, text and location.
    int copyFrom(const OVObjectSpec& other);
    // Empties the object spec (with withBase the stored-object part first).
    void clear(bool withBase);
    // Drops var specs, child entries, inherited names, scripts and flags;
    // name, text and source location stay.
    int clearDefinition();

    const std::string& getName() const;
    void setName(const std::string& name);
    const std::string& getText() const;
    void setText(const std::string& text);
    const std::string& getFileName() const;
    int getFileLine() const;
    // Where the text came from; used in parse messages, not stored.
    void setSourceLocation(const std::string& fileName, int fileLine);
    bool isBaseOnly() const;
    void setBaseOnly(bool baseOnly);
    bool isDefunct() const;
    void setDefunct(bool defunct);

    // Lookups are exact (byte comparison); the first match wins.
    int getVarSpecCount() const;
    // Null out of range.
    OVVarSpec* getVarSpec(int index) const;
    OVVarSpec* findVarSpec(const std::string& tag) const;
    // Whether no two var specs share a tag (a spec read from a damaged text
    // may hold one twice).
    bool hasUniqueTags() const;
    // The variables of an object read from its stored form that holds none yet, when every var
    // spec is a system value that only mirrors its field: an implicit place for each, in order,
    // one list that every such object shares.  Null when a var spec is more than that.
    std::shared_ptr<const std::vector<OVVariableSlot>> sharedImplicitSlots() const;
    // Takes ownership; a var spec whose tag is already defined is deleted and
    // the existing one kept.
    void addVarSpec(OVVarSpec* varSpec);

    int getChildCount() const;
    OVObjectSpecChild* getChild(int index) const;
    OVObjectSpecChild* findChild(const std::string& memberTag) const;
    // Takes ownership; null is refused as an internal error.
    int addChild(OVObjectSpecChild* child);

    int getInheritCount() const;
    // Empty out of range.
    std::string getInherit(int index) const;
    // Duplicates included.
    void addInherit(const std::string& name);
    // The inherited names (and this spec's own with includeSelf), sorted by bytes.
    std::vector<std::string> getInheritList(bool includeSelf) const;

    // Adds what base defines and this spec lacks: var specs (a bare system
    // value takes the base's definition), child entries, scripts by name and
    // inherited names.
    int inheritFrom(const OVObjectSpec& base);
    // Checks the name and reads the text into this spec; *line (when given)
    // holds the body line of the failing statement, -1 when all was read.
    int compile(int* line);
    // The spec as a definition-file block; a text that the block cannot
    // hold is refused.
    int writeText(std::ostream& out) const;

private:
    bool hasScriptNamed(const std::string& name) const;
    // The trust text of the chain of bases, named as the spec names them.
    void appendInheritedText(std::string& out) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// What resolving a spec needs of its database.
class OVSpecResolver
{
public:
    virtual ~OVSpecResolver();
    // The spec of that name (exact), or null.
    virtual OVObjectSpec* findObjectSpec(const std::string& name) const = 0;
    // Adds the database's system-value var specs to spec.
    virtual int getFieldSpecs(OVObjectSpec* spec) = 0;

    // Clears the definition, adds the field var specs, compiles, resolves and
    // merges every inherited spec (bases of bases included) and sets the child
    // entries' spec ids.  A spec that inherits itself, directly or through
    // others, is a user error instead of endless recursion.
    int resolveSpecInheritance(OVObjectSpec& spec, int* line);
    // Resolves spec unless this resolver resolved it already: each spec is
    // resolved once, bases first, so that resolving every spec of a plan
    // takes time in proportion to the specs' total size.
    int resolveOnce(OVObjectSpec& spec, int* line);

    // The most definitions (var specs, child entries, scripts and inherited
    // names) that the merges of one resolution, or of all resolveOnce calls,
    // copy into specs; a merge that would pass it is a user error.
    static constexpr long long maxInheritedDefinitions = 100000;
    // What the merges of resolveOnce copied so far.
    long long inheritedDefinitions() const { return m_shared.m_inherited; }

private:
    // The state of one resolution.
    struct Resolution
    {
        std::vector<const OVObjectSpec*> m_chain; // specs being resolved, outermost first
        std::unordered_set<const OVObjectSpec*> m_resolved; // specs resolved so far
        bool m_loopFound = false; // a spec was found to inherit itself
        long long m_inherited = 0; // definitions the merges copied
    };
    Resolution m_shared; // what resolveOnce resolved so far

    int resolveSpec(OVObjectSpec& spec, int* line, Resolution& resolution);
    int resolveDefinition(OVObjectSpec& spec, int* line, Resolution& resolution);
    int resolveBase(OVObjectSpec& spec, OVObjectSpec& base, Resolution& resolution);
    int inheritCounted(OVObjectSpec& spec, const OVObjectSpec& base, Resolution& resolution);
    int resolveChildIds(OVObjectSpec& spec, int* line);
    static int inheritanceLoopError(const OVObjectSpec& base,
        std::vector<const OVObjectSpec*>::const_iterator repeat, Resolution& resolution);
    static int childSpecError(const OVObjectSpec& spec, const OVObjectSpecChild& child,
        const char* kind, const std::string& missing, int* line);
};

} // namespace Omvari

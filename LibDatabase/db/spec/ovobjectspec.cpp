// OVObjectSpec and OVObjectSpecChild: stored form, lookups, compile, inheritance and export.
#include "LibDatabase/db/spec/ovobjectspec.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovdbparser.h"
#include "LibDatabase/db/spec/ovdefinitionfile.h"
#include "LibDatabase/db/spec/ovspecparser.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace Omvari {

// ---------------------------------------------------------------------------
// OVObjectSpecChild

OVObjectSpecChild::OVObjectSpecChild(const std::string& specName,
    const std::string& defaultSpecName, const std::string& memberTag, bool mandatory, bool array,
    bool addCreate, int lineNo)
{
    // Clearing first gives the fields that have no argument their start values: both ids become -1
    // and stay so until OVSpecResolver::resolveChildIds looks the two names up.
    clear();
    m_specName = specName;
    m_defaultSpecName = defaultSpecName;
    m_memberTag = memberTag;
    m_mandatory = mandatory;
    m_array = array;
    m_addCreate = addCreate;
    m_lineNo = lineNo;
}

OVObjectSpecChild::OVObjectSpecChild()
{
    clear();
}

OVObjectSpecChild::OVObjectSpecChild(const OVObjectSpecChild& other)
    : OVObject(other)
{
    copyFrom(other);
    initClassId();
}

OVObjectSpecChild& OVObjectSpecChild::operator=(const OVObjectSpecChild& other)
{
    return copyFrom(other);
}

OVObjectSpecChild::~OVObjectSpecChild() = default;

OV_STORED_CLASS(OVObjectSpecChild);

OVObjectSpecChild& OVObjectSpecChild::copyFrom(const OVObjectSpecChild& other)
{
    // Assigning a child to itself leaves it untouched. Otherwise the resolved ids and the line
    // number go along with the names, although serialise stores neither.
    if (&other == this)
        return *this;
    OVObject::operator=(other);
    m_specId = other.m_specId;
    m_specName = other.m_specName;
    m_defaultSpecId = other.m_defaultSpecId;
    m_defaultSpecName = other.m_defaultSpecName;
    m_memberTag = other.m_memberTag;
    m_mandatory = other.m_mandatory;
    m_array = other.m_array;
    m_addCreate = other.m_addCreate;
    m_lineNo = other.m_lineNo;
    return *this;
}

void OVObjectSpecChild::clear()
{
    // -1 marks an id that has not been looked up, or whose name no spec held at the last lookup.
    m_specId = -1;
    m_specName.clear();
    m_defaultSpecId = -1;
    m_defaultSpecName.clear();
    m_memberTag.clear();
    m_mandatory = false;
    m_array = false;
    m_addCreate = false;
    m_lineNo = -1;
    initClassId();
}

std::ostream& OVObjectSpecChild::dump(std::ostream& os, int indent) const
{
    OVDump d("OVObjectSpecChild", os, indent);
    OV_DUMP(d, m_specId);
    OV_DUMP(d, m_specName);
    OV_DUMP(d, m_defaultSpecId);
    OV_DUMP(d, m_defaultSpecName);
    OV_DUMP(d, m_memberTag);
    OV_DUMP(d, m_mandatory);
    OV_DUMP(d, m_array);
    OV_DUMP(d, m_addCreate);
    OV_DUMP(d, m_lineNo);
    return d.base<OVObject>(*this);
}

// One routine serves both directions, reading from in or writing to out. The names and flags are
// stored but not the ids or the line number, so a child read into a new object has ids of -1 until
// its names are resolved against the specs.
int OVObjectSpecChild::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OV_CHECK(serialiseString(in, out, prefix, "N", m_specName, false));
        OV_CHECK(serialiseString(in, out, prefix, "E", m_defaultSpecName, false));
        OV_CHECK(serialiseString(in, out, prefix, "M", m_memberTag, false));
        OVSrlValue<bool> mandatory(&m_mandatory);
        OV_CHECK(serialiseValue(in, out, prefix, "D", mandatory));
        OVSrlValue<bool> array(&m_array);
        OV_CHECK(serialiseValue(in, out, prefix, "A", array));
        OVSrlValue<bool> addCreate(&m_addCreate);
        OV_CHECK(serialiseValue(in, out, prefix, "C", addCreate));
        return OVObject::serialise(in, out, "OVObject", flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

// ---------------------------------------------------------------------------
// OVObjectSpec

struct OVObjectSpec::Impl
{
    std::string m_name; // letters, digits and "_"; specs are found by it
    OVPtrArray<OVVarSpec> m_varSpec { true }; // owning, in definition order, one per tag
    OVPtrArray<OVObjectSpecChild> m_child { true }; // owning, in definition order
    std::vector<std::string> m_inherit; // named bases, then those the merge added
    bool m_baseOnly = false; // only a base of other specs
    bool m_defunct = false; // retired
    std::string m_text; // the definition's source text
    std::string m_fileName; // definition file of the text; not stored
    int m_fileLine = 0; // line of that file where the block begins; not stored

    // m_varSpec by tag (the first holder of each), so that reading a long text
    // stays linear; rebuilt when stale.  A var spec keeps its tag while the
    // spec holds it.
    mutable std::unordered_map<std::string, OVVarSpec*> m_varSpecIndex;
    // True at the start, so the first lookup builds the index. Code that clears, replaces or reads
    // m_varSpec must set it again, because the index holds plain pointers to the var specs of the
    // array.
    mutable bool m_indexStale = true;
    // The list sharedImplicitSlots gave last; given again while each place still follows the
    // definition record of the var spec at its place.  Not copied with the spec.
    mutable OVSharedSlots m_implicitSlots;

    // Builds the index on demand, so even a lookup through a const spec may write to the mutable
    // members. Returns null for a tag that no var spec holds.
    OVVarSpec* findVarSpec(const std::string& tag) const
    {
        if (m_indexStale)
            rebuildIndex();
        const auto it = m_varSpecIndex.find(tag);
        return it == m_varSpecIndex.end() ? nullptr : it->second;
    }
    void rebuildIndex() const
    {
        m_varSpecIndex.clear();
        for (OVVarSpec* varSpec : m_varSpec) {
            // emplace leaves an entry that is already there, which is what makes the first holder
            // of a tag win. Null entries are passed over.
            if (varSpec)
                m_varSpecIndex.emplace(varSpec->getTag(), varSpec);
        }
        m_indexStale = false;
    }
    // Takes ownership of varSpec and does not test for a tag already held; callers search first. A
    // fresh index gets the new entry at once, so a run of appends and lookups needs no rebuild,
    // while a stale one is left for the next lookup to build.
    void appendVarSpec(OVVarSpec* varSpec)
    {
        m_varSpec.add(varSpec);
        if (!m_indexStale && varSpec)
            m_varSpecIndex.emplace(varSpec->getTag(), varSpec);
    }
};

OVObjectSpec::OVObjectSpec(const std::string& name)
    : impl(std::make_unique<Impl>())
{
    impl->m_name = name;
    initClassId();
}

OVObjectSpec::OVObjectSpec(const OVObjectSpec& other)
    : OVDBObject(other)
    , impl(std::make_unique<Impl>())
{
    impl->m_name = other.impl->m_name;
    impl->m_varSpec.copyFrom(other.impl->m_varSpec);
    impl->m_child.copyFrom(other.impl->m_child);
    impl->m_inherit = other.impl->m_inherit;
    impl->m_baseOnly = other.impl->m_baseOnly;
    impl->m_defunct = other.impl->m_defunct;
    impl->m_text = other.impl->m_text;
    impl->m_fileName = other.impl->m_fileName;
    impl->m_fileLine = other.impl->m_fileLine;
    // The index is not copied: its pointers lead to the var specs of other, so this spec has to
    // build its own.
    impl->m_indexStale = true;
    initClassId();
}

OVObjectSpec::~OVObjectSpec() = default;

OV_STORED_CLASS(OVObjectSpec);

// OVDBObject::applyObjectSpec refuses an object that answers false here with an internal error, so
// a spec cannot itself be given the variables of a spec.
bool OVObjectSpec::usesObjectSpec() const
{
    return false;
}

bool OVObjectSpec::usesTriggers() const
{
    return false;
}

std::ostream& OVObjectSpec::dump(std::ostream& os, int indent) const
{
    OVDump d("OVObjectSpec", os, indent);
    OV_DUMP(d, impl->m_name);
    d.addObjects("impl->m_varSpec", impl->m_varSpec);
    d.addObjects("impl->m_child", impl->m_child);
    d.addArray("impl->m_inherit", impl->m_inherit);
    OV_DUMP(d, impl->m_baseOnly);
    OV_DUMP(d, impl->m_defunct);
    OV_DUMP(d, impl->m_text);
    OV_DUMP(d, impl->m_fileName);
    OV_DUMP(d, impl->m_fileLine);
    return d.base<OVDBObject>(*this);
}

int OVObjectSpec::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OV_CHECK(serialiseString(in, out, prefix, "name", impl->m_name, false));
        OVSrlObjectArray<OVVarSpec> varSpecs(&impl->m_varSpec, flags);
        // Set before the array is read, so that a read that fails part way does not leave an index
        // trusted that points at replaced var specs.
        if (in)
            impl->m_indexStale = true;
        OV_CHECK(serialiseObject(in, out, prefix, "varSpec", varSpecs));
        OVSrlObjectArray<OVObjectSpecChild> children(&impl->m_child, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "child", children));
        OVSrlValue<bool> baseOnly(&impl->m_baseOnly);
        OV_CHECK(serialiseValue(in, out, prefix, "baseOnly", baseOnly));
        OVSrlValue<bool> defunct(&impl->m_defunct);
        OV_CHECK(serialiseValue(in, out, prefix, "defunct", defunct));
        OV_CHECK(serialiseStringVector(in, out, prefix, "inherit", impl->m_inherit));
        OV_CHECK(serialiseString(in, out, prefix, "text", impl->m_text, false));
        // The file name and line are not stored, so a location left from before the read would be
        // wrong for the new text. With an empty file name, OVDBParser::statementLocation gives the
        // name it is handed and the line within the body.
        if (in)
            setSourceLocation(std::string(), 0);
        // The base part's prefix is fixed, not composed with this part's.
        return OVDBObject::serialise(in, out, "DB", flags);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

int OVObjectSpec::copyFrom(const OVObjectSpec& other)
{
    if (&other == this)
        return OVErrC_ok;
    try {
        OV_CHECK(OVDBObject::copyFrom(other));
        impl->m_name = other.impl->m_name;
        impl->m_varSpec.copyFrom(other.impl->m_varSpec);
        // The index still points at the var specs held before the copy, so the next lookup must
        // rebuild it.
        impl->m_indexStale = true;
        impl->m_child.copyFrom(other.impl->m_child);
        impl->m_inherit = other.impl->m_inherit;
        impl->m_baseOnly = other.impl->m_baseOnly;
        impl->m_defunct = other.impl->m_defunct;
        impl->m_text = other.impl->m_text;
        impl->m_fileName = other.impl->m_fileName;
        impl->m_fileLine = other.impl->m_fileLine;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Without withBase the part held by OVDBObject, its scripts among it, stays as it is. Unlike
// clearDefinition, this drops the name, the source text and its location too, so nothing is left
// to compile again.
void OVObjectSpec::clear(bool withBase)
{
    if (withBase)
        OVDBObject::clear();
    impl->m_name.clear();
    impl->m_varSpec.clear();
    impl->m_indexStale = true;
    impl->m_child.clear();
    impl->m_inherit.clear();
    impl->m_baseOnly = false;
    impl->m_defunct = false;
    impl->m_text.clear();
    impl->m_fileName.clear();
    impl->m_fileLine = 0;
    initClassId();
}

// Appends nothing when nothing in the spec runs. The OVDBObject version takes that empty text as
// its sign to leave the spec's id and the reachable values out of the object's text as well.
void OVObjectSpec::appendScriptBearingText(std::string& out) const
{
    // A spec with nothing that runs gives nothing, so that a plan of plain
    // specs asks no question.
    auto runs = [](const std::string& text) {
        return text.find(OVDBConst::ExpressionOpen) != std::string::npos
            || text.find("@Script") != std::string::npos;
    };
    bool any = getScriptCount() > 0 || runs(impl->m_text);
    // The var specs are searched besides the source text because they can hold what that text does
    // not: a spec whose own text is plain may have taken an expression from a base through
    // inheritFrom.
    for (const OVVarSpec* varSpec : impl->m_varSpec)
        any = any || (varSpec && runs(varSpec->getSpec()));
    if (!any)
        return;
    appendDefinitionText(out);
    appendInheritedText(out);
}

// The source text stands for the whole definition when there is one, since compile works from it.
// The field is written even when the text is empty, and then the var specs and scripts held now
// are given one by one in its place.
void OVObjectSpec::appendDefinitionText(std::string& out) const
{
    appendTrustField(out, 'd', impl->m_text);
    if (!impl->m_text.empty())
        return;
    for (const OVVarSpec* varSpec : impl->m_varSpec) {
        if (!varSpec)
            continue;
        appendTrustField(out, 'g', varSpec->getTag());
        appendTrustField(out, 'x', varSpec->getSpec());
    }
    // The qualified call matters: the plain name would reach the override in this class, which
    // calls this method again and would not end.
    OVDBObject::appendScriptBearingText(out);
}

// What a spec takes from its bases comes from whichever specs hold their
// names, not from fixed ids: each name of the whole chain (the bases of
// bases included) goes in with the definition of the spec that holds it
// now, so that renaming or swapping specs changes the text.
void OVObjectSpec::appendInheritedText(std::string& out) const
{
    const OVDBScriptHost* db = getScriptHost();
    std::set<std::string> chain;
    // Names still to follow, used as a stack. For a spec that lists B, where B lists A, B is taken
    // first and puts A on the stack, and the chain ends as A and B. Without a script host the
    // names are still collected, but no base is followed.
    std::vector<std::string> pending = impl->m_inherit;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const OVObjectSpec* base = db ? db->findObjectSpec(name) : nullptr;
        // The insert has to come first in this test, so that a name no spec holds still enters the
        // chain. It also ends loops: with A listing B and B listing A, the second meeting with a
        // name adds nothing more to the stack.
        if (chain.insert(name).second && base)
            pending.insert(
                pending.end(), base->impl->m_inherit.begin(), base->impl->m_inherit.end());
    }
    // The set is walked in sorted order, so the text does not depend on the order in which the
    // names were met.
    for (const std::string& name : chain) {
        appendTrustField(out, 'h', name);
        // A name that no spec holds gives no definition field.
        const OVObjectSpec* base = db ? db->findObjectSpec(name) : nullptr;
        // A spec that reaches itself through a loop gives its name here but not its definition,
        // which appendScriptBearingText has already written.
        if (base && base != this)
            base->appendDefinitionText(out);
    }
}

// Drops what compiling and merging produce but keeps the name, the source text and its location,
// from which compile can make the definition again. The shared slot list may stay, as
// sharedImplicitSlots tests it against the current var specs before giving it out.
int OVObjectSpec::clearDefinition()
{
    impl->m_varSpec.clear();
    impl->m_indexStale = true;
    impl->m_child.clear();
    impl->m_inherit.clear();
    clearScripts();
    impl->m_baseOnly = false;
    impl->m_defunct = false;
    return OVErrC_ok;
}

const std::string& OVObjectSpec::getName() const
{
    return impl->m_name;
}

// Takes any string; a name with other characters than letters, digits and "_" is refused later, by
// compile.
void OVObjectSpec::setName(const std::string& name)
{
    impl->m_name = name;
}

const std::string& OVObjectSpec::getText() const
{
    return impl->m_text;
}

// Stores the text and nothing more: the var specs, children and scripts still follow the former
// text until the spec is compiled again.
void OVObjectSpec::setText(const std::string& text)
{
    impl->m_text = text;
}

const std::string& OVObjectSpec::getFileName() const
{
    return impl->m_fileName;
}

int OVObjectSpec::getFileLine() const
{
    return impl->m_fileLine;
}

void OVObjectSpec::setSourceLocation(const std::string& fileName, int fileLine)
{
    impl->m_fileName = fileName;
    impl->m_fileLine = fileLine;
}

bool OVObjectSpec::isBaseOnly() const
{
    return impl->m_baseOnly;
}

void OVObjectSpec::setBaseOnly(bool baseOnly)
{
    impl->m_baseOnly = baseOnly;
}

bool OVObjectSpec::isDefunct() const
{
    return impl->m_defunct;
}

void OVObjectSpec::setDefunct(bool defunct)
{
    impl->m_defunct = defunct;
}

int OVObjectSpec::getVarSpecCount() const
{
    return impl->m_varSpec.count();
}

// The spec keeps ownership, so the pointer must not be held across clearDefinition or a new
// resolution, which clear the array.
OVVarSpec* OVObjectSpec::getVarSpec(int index) const
{
    return impl->m_varSpec.valueAt(index);
}

OVVarSpec* OVObjectSpec::findVarSpec(const std::string& tag) const
{
    return impl->findVarSpec(tag);
}

// Compares the number of distinct tags with the number of places. Tags A, B, A make an index of
// two for three var specs, so the answer is false; a null entry has the same effect, as it takes a
// place but gets no index entry.
bool OVObjectSpec::hasUniqueTags() const
{
    if (impl->m_indexStale)
        impl->rebuildIndex();
    return impl->m_varSpecIndex.size() == static_cast<std::size_t>(impl->m_varSpec.count());
}

// Gives a list when each var spec is a system value that mirrors its field and is not derived, the
// same condition under which applyObjectSpec adds an implicit variable to an object just read. One
// var spec of another sort gives null, and the caller then adds its variables one at a time.
OVSharedSlots OVObjectSpec::sharedImplicitSlots() const
{
    const OVPtrArray<OVVarSpec>& varSpecs = impl->m_varSpec;
    const OVSharedSlots& last = impl->m_implicitSlots;
    bool current = last && last->size() == static_cast<std::size_t>(varSpecs.count());
    // The walk goes on when the last list is already known to be out of date, because a later var
    // spec may still rule out a shared list altogether.
    for (int i = 0; i < varSpecs.count(); ++i) {
        const OVVarSpec* varSpec = varSpecs[i];
        if (!varSpec || !varSpec->isSysValue() || varSpec->isDerived() || !varSpec->mirrorsField())
            return nullptr;
        current = current && (*last)[static_cast<std::size_t>(i)].isImplicitOn(*varSpec);
    }
    if (current)
        return last;
    std::vector<OVVariableSlot> slots;
    slots.reserve(static_cast<std::size_t>(varSpecs.count()));
    for (const OVVarSpec* varSpec : varSpecs)
        slots.push_back(OVVariableSlot::implicit(*varSpec));
    // A new list replaces the old one instead of changing it, since objects that were given the
    // old one may still share it.
    impl->m_implicitSlots = std::make_shared<const std::vector<OVVariableSlot>>(std::move(slots));
    return impl->m_implicitSlots;
}

// Takes ownership in either case: a var spec whose tag is already held is deleted at once, so the
// caller must not use the pointer afterwards. The first definition of a tag therefore stands.
void OVObjectSpec::addVarSpec(OVVarSpec* varSpec)
{
    if (varSpec && findVarSpec(varSpec->getTag())) {
        delete varSpec;
        return;
    }
    impl->appendVarSpec(varSpec);
}

int OVObjectSpec::getChildCount() const
{
    return impl->m_child.count();
}

OVObjectSpecChild* OVObjectSpec::getChild(int index) const
{
    return impl->m_child.valueAt(index);
}

// Gives the first match in definition order. addChild does not test for a tag already held, so a
// later child with the same member tag is not reached from here.
OVObjectSpecChild* OVObjectSpec::findChild(const std::string& memberTag) const
{
    for (OVObjectSpecChild* child : impl->m_child) {
        if (child && child->getMemberTag() == memberTag)
            return child;
    }
    return nullptr;
}

int OVObjectSpec::addChild(OVObjectSpecChild* child)
{
    const int before = impl->m_child.count();
    try {
        impl->m_child.add(child);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // The array's count is the test of success: an add that left it unchanged is reported as a
    // failure.
    return impl->m_child.count() == before ? OV_TRACE() : OVErrC_ok;
}

int OVObjectSpec::getInheritCount() const
{
    return static_cast<int>(impl->m_inherit.size());
}

// Returns a copy, which resolveDefinition needs: merging a base appends to m_inherit and could
// move its strings while the name is still in use. An index out of range gives an empty string.
std::string OVObjectSpec::getInherit(int index) const
{
    if (index < 0 || index >= getInheritCount())
        return std::string();
    return impl->m_inherit[static_cast<std::size_t>(index)];
}

void OVObjectSpec::addInherit(const std::string& name)
{
    impl->m_inherit.push_back(name);
}

// Sorted by name, so the order of definition, which decides between bases in a merge, is lost
// here. A spec C listing B and A gives A, B, C with includeSelf and A, B without it.
std::vector<std::string> OVObjectSpec::getInheritList(bool includeSelf) const
{
    std::vector<std::string> names = impl->m_inherit;
    if (includeSelf)
        names.push_back(impl->m_name);
    std::sort(names.begin(), names.end());
    return names;
}

bool OVObjectSpec::hasScriptNamed(const std::string& name) const
{
    for (int i = 0; i < getScriptCount(); ++i) {
        if (getScript(i)->getName() == name)
            return true;
    }
    return false;
}

// Adds what this spec lacks and leaves what it has defined, so its own definitions win over those
// of a base, and an earlier base wins over a later one. The base must be resolved before the call,
// because what it holds now is all that is taken.
int OVObjectSpec::inheritFrom(const OVObjectSpec& base)
{
    try {
        for (const OVVarSpec* inherited : base.impl->m_varSpec) {
            if (!inherited)
                continue;
            // A defined var spec is shared, never written through here; a
            // bare one may take a later base's definition, so it is copied.
            OVVarSpec* own = findVarSpec(inherited->getTag());
            if (!own)
                impl->appendVarSpec(inherited->hasDefinition() ? OVVarSpec::sharing(*inherited)
                                                               : new OVVarSpec(*inherited));
            else if (!own->hasDefinition())
                own->copyFrom(*inherited);
        }
        // Children are matched by member tag alone: a child of this spec hides the base's child
        // for the same member even when the two name different specs.
        for (const OVObjectSpecChild* child : base.impl->m_child) {
            if (child && !findChild(child->getMemberTag()))
                impl->m_child.add(new OVObjectSpecChild(*child));
        }
        for (int i = 0; i < base.getScriptCount(); ++i) {
            const OVDBScript* script = base.getScript(i);
            if (!hasScriptNamed(script->getName()))
                OV_CHECK(addScript(new OVDBScript(*script)));
        }
        // Starts with the names already listed, so a base reached along two paths is entered once.
        // A spec listing B, where B carries A, ends with B, A; the set spares a search of the list
        // for each name.
        std::unordered_set<std::string> known(impl->m_inherit.begin(), impl->m_inherit.end());
        for (const std::string& name : base.impl->m_inherit) {
            if (known.insert(name).second)
                impl->m_inherit.push_back(name);
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Reads the source text into this spec without clearing it first, so resolveDefinition calls
// clearDefinition beforehand. Bases are not merged here; that is the resolver's work.
int OVObjectSpec::compile(int* line)
{
    int ownLine = -1;
    // Lets the rest of the method write to one place whether or not the caller wants the line. It
    // is set to -1 first, so a refused name, which belongs to no statement, leaves no line behind.
    int& statementLine = line ? *line : ownLine;
    statementLine = -1;
    if (!OVDBParser::isIdentifierText(impl->m_name))
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
            "The \"%s\" spec name is invalid - It should only contain letters, numbers or the "
            "\"_\" character",
            impl->m_name.c_str());
    try {
        OVSpecParser parser;
        OV_CHECK(parser.tokenise(impl->m_text));
        const int status = parser.parse(statementLine, impl->m_fileName, impl->m_fileLine, *this);
        OV_CHECK(status);
        return status;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

// Exports the source text, not the compiled definition, so what came from bases is not written
// out. writeBlock refuses a text with a line that begins with a closing "}" or ">".
int OVObjectSpec::writeText(std::ostream& out) const
{
    OV_CHECK(
        OVDefinitionFile::writeBlock(out, OVDefinitionFile::SpecBlock, impl->m_name, impl->m_text));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// OVSpecResolver

OVSpecResolver::~OVSpecResolver() = default;

// Starts from an empty record on each call, so bases resolved by an earlier call are compiled anew
// and changes to their text are picked up. The count of inherited definitions also starts again.
int OVSpecResolver::resolveSpecInheritance(OVObjectSpec& spec, int* line)
{
    Resolution resolution;
    OV_CHECK(resolveSpec(spec, line, resolution));
    return OVErrC_ok;
}

int OVSpecResolver::resolveOnce(OVObjectSpec& spec, int* line)
{
    // The shared record lasts from call to call, so a spec already resolved, on its own or as a
    // base of another, is not compiled again. A spec that failed is not in the record and is tried
    // anew.
    if (m_shared.m_resolved.count(&spec))
        return OVErrC_ok;
    // A loop found for an earlier spec must not carry over: resolveBase would take an ordinary
    // error in a base for that loop and pass it on without its own message.
    m_shared.m_loopFound = false;
    OV_CHECK(resolveSpec(spec, line, m_shared));
    return OVErrC_ok;
}

int OVSpecResolver::resolveSpec(OVObjectSpec& spec, int* line, Resolution& resolution)
{
    resolution.m_chain.push_back(&spec);
    const int status = resolveDefinition(spec, line, resolution);
    // Taken off before the status is looked at, so a failed spec does not stay in the chain and
    // make a later use of it look like a loop.
    resolution.m_chain.pop_back();
    if (isError(status))
        return OV_TRACE();
    resolution.m_resolved.insert(&spec);
    return OVErrC_ok;
}

// The order of the steps decides which definition wins, since a tag already held is kept by
// addVarSpec and by a merge. Child ids come last, so that children merged from the bases get
// theirs too.
int OVSpecResolver::resolveDefinition(OVObjectSpec& spec, int* line, Resolution& resolution)
{
    OV_CHECK(spec.clearDefinition());
    OV_CHECK(getFieldSpecs(&spec));
    OV_CHECK(spec.compile(line));
    // A resolved base carries its own bases merged already, and the merge
    // appends their names: only the names the spec lists itself need a step.
    const int listed = spec.getInheritCount();
    for (int i = 0; i < listed; ++i) {
        const std::string name = spec.getInherit(i);
        OVObjectSpec* base = findObjectSpec(name);
        if (!base)
            return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
                "Spec Inheritance Error: %s Could not find inherited spec name %s.",
                spec.getName().c_str(), name.c_str());
        // The base has to be complete before it is merged: its own bases reach this spec through
        // it, as the loop does not visit the names a merge appends.
        OV_CHECK(resolveBase(spec, *base, resolution));
        OV_CHECK(inheritCounted(spec, *base, resolution));
    }
    OV_CHECK(resolveChildIds(spec, line));
    return OVErrC_ok;
}

namespace {
// What a merge can add to a spec: each var spec, child entry, script and
// inherited name counts one.
long long definitionSize(const OVObjectSpec& spec)
{
    return static_cast<long long>(spec.getVarSpecCount()) + spec.getChildCount()
        + spec.getScriptCount() + spec.getInheritCount();
}
} // namespace

// Every merge copies what the base has and the spec lacks, so many specs
// inheriting one wide spec would make copies in proportion to their count
// times its width.  The copies of one resolution are counted, and a plan
// whose specs would need more than the bound is refused before it makes them.
int OVSpecResolver::inheritCounted(
    OVObjectSpec& spec, const OVObjectSpec& base, Resolution& resolution)
{
    // The whole size of the base is tested, as the most the merge could add. A total that just
    // meets the bound still passes.
    if (resolution.m_inherited + definitionSize(base) > maxInheritedDefinitions)
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
            "Spec Inheritance Error: %s Inheriting %s would pass %lld inherited definitions "
            "in all.",
            spec.getName().c_str(), base.getName().c_str(), maxInheritedDefinitions);
    const long long before = definitionSize(spec);
    OV_CHECK(spec.inheritFrom(base));
    // Counts what was really added. For a base of size 16 of which the spec already has 6, the
    // test above uses 16 but the total grows by 10.
    resolution.m_inherited += definitionSize(spec) - before;
    return OVErrC_ok;
}

int OVSpecResolver::resolveBase(OVObjectSpec& spec, OVObjectSpec& base, Resolution& resolution)
{
    // Resolving gives the same definition every time within one resolution,
    // so a base that several specs name is resolved once.
    if (resolution.m_resolved.count(&base))
        return OVErrC_ok;
    const std::vector<const OVObjectSpec*>& chain = resolution.m_chain;
    // A base still in the chain is one whose own resolution led here, so going on would never end.
    // It cannot be in m_resolved yet, as a spec enters that set after its bases are done.
    const auto repeat = std::find(chain.begin(), chain.end(), &base);
    if (repeat != chain.end())
        return inheritanceLoopError(base, repeat, resolution);
    // No line is passed on, because a line in the base's text would mean nothing in the text of
    // the spec the caller asked for.
    const int status = resolveSpec(base, nullptr, resolution);
    // A loop is reported once, naming every spec in it, not wrapped per level.
    if (isFatalError(status) || resolution.m_loopFound)
        return OV_TRACE();
    if (!isError(status))
        return OVErrC_ok;
    // One message reports the object spec being resolved, in place of the base's.
    OVError::instance()->popPendingError();
    return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
        "Spec Error: %s Error in inherited spec %s.", spec.getName().c_str(),
        base.getName().c_str());
}

int OVSpecResolver::inheritanceLoopError(const OVObjectSpec& base,
    std::vector<const OVObjectSpec*>::const_iterator repeat, Resolution& resolution)
{
    resolution.m_loopFound = true;
    std::string path;
    // Begins at the repeated spec and not at the start of the chain, which leaves out specs that
    // merely lead into the loop. With the chain D, A, B and A met again, the message reads A -> B
    // -> A.
    for (auto it = repeat; it != resolution.m_chain.end(); ++it)
        path += (*it)->getName() + " -> ";
    return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
        "Spec Inheritance Error: %s inherits itself through %s.", base.getName().c_str(),
        (path + base.getName()).c_str());
}

int OVSpecResolver::resolveChildIds(OVObjectSpec& spec, int* line)
{
    for (int i = 0; i < spec.getChildCount(); ++i) {
        OVObjectSpecChild* child = spec.getChild(i);
        const OVObjectSpec* childSpec = findObjectSpec(child->getSpecName());
        // Stored before the test, so a name that is no longer found leaves -1 and not the id of an
        // earlier lookup.
        child->setSpecId(childSpec ? childSpec->getId() : -1);
        if (!childSpec)
            return childSpecError(spec, *child, "Child Spec Error", child->getSpecName(), line);
        if (child->getDefaultSpecName().empty()) {
            // A child without a default spec name uses its own spec as the default.
            child->setDefaultSpecId(child->getSpecId());
            continue;
        }
        const OVObjectSpec* defaultSpec = findObjectSpec(child->getDefaultSpecName());
        if (!defaultSpec)
            return childSpecError(
                spec, *child, "Child Default Spec Error", child->getDefaultSpecName(), line);
        child->setDefaultSpecId(defaultSpec->getId());
    }
    return OVErrC_ok;
}

int OVSpecResolver::childSpecError(const OVObjectSpec& spec, const OVObjectSpecChild& child,
    const char* kind, const std::string& missing, int* line)
{
    // Reports the line of the child entry within the spec's text. There is no place for it when
    // the spec is being resolved as a base, since resolveBase passes null.
    if (line)
        *line = child.getLineNo();
    return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
        "%s: %s:%d Could not find child spec name %s.", kind, spec.getName().c_str(),
        child.getLineNo(), missing.c_str());
}

} // namespace Omvari

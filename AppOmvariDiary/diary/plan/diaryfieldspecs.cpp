// Diary: the field catalogue that puts the entry fields into every spec, and the bookmark
// selection.
#include "AppOmvariDiary/diary/plan/diary.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

namespace Omvari {

namespace {

using namespace EntryField;

// Turns one static table into the entry fields of an object spec: each row's name and type letter,
// with a parameter text for two of the fields, becomes one OVVarSpec. The bookmark selection
// relies on the same specs, since a bookmarked entry counts only if its object spec allows
// children of the asked type. The helpers in the unnamed namespace serve these two Diary methods
// and keep no state between calls.
struct CatalogueRow
{
    const char* name; // the entry field
    int type; // schema type letter
};

// The catalogue's own order, which differs from the field order at the end.
const CatalogueRow catalogue[] = { { Id, 'n' }, { Title, 'n' }, { Details, 'n' }, { Children, 'n' },
    { EntryType, 'n' }, { Start_Time, 'd' }, { End_Time, 'd' }, { Start_After, 'd' },
    { Due_Date, 'd' }, { Repeating, 'b' }, { Repeat_Start, 'n' }, { Repeat_Due, 'n' },
    { Begin_Repeating, 'd' }, { Finish_Repeating, 'd' }, { Exclude_Repeating, 'n' },
    { Duration, 'u' }, { TotalDuration, 'u' }, { Remaining, 'n' }, { TotalRemaining, 'u' },
    { Spent, 'u' }, { Complete, 'n' }, { AutoProgress, 'n' }, { Priority, 'f' },
    { Depend_Title, 'n' }, { Prevent_Other_Depend, 'n' }, { Prevent_Depend, 'n' },
    { EntryField::Resource, 'n' }, { EntryField::TimeType, 'n' }, { Baseline_Duration, 'n' },
    { Baseline_Start, 'd' }, { Baseline_End, 'd' }, { Baseline_Progress, 'b' }, { Bookmark, 'b' },
    { Preserve, 'b' }, { Report, 'b' }, { Auto_Baseline, 'c' }, { Command, 'n' } };

// Joins the texts of modes 0 to 4 with commas and puts none before mode 0. The upper bound is
// written here by hand, so a further mode in EntryBaseline would not be offered until it is
// raised.
std::string autoBaselineChoices()
{
    std::string choices;
    for (int mode = 0; mode <= 4; ++mode)
        choices += (mode ? "," : "") + EntryBaseline::autoModeToText(mode);
    return choices;
}

std::string parameterOf(const std::string& name)
{
    if (name == Priority)
        return "%.1f";
    if (name == Auto_Baseline)
        return autoBaselineChoices();
    return std::string();
}

// The spec has an array child entry whose spec declares entry types that
// include the asked one (any, for -1).
bool holdsChildrenOf(const OVDatabase& plan, const OVObjectSpec& spec, int entryType)
{
    const std::string typeName = DiaryEntry::getEntryTypeName(static_cast<char>(entryType));
    for (int i = 0; i < spec.getChildCount(); ++i) {
        const OVObjectSpecChild* child = spec.getChild(i);
        if (!child->isArray())
            continue;
        // For -1 one array child is enough, even if its spec id finds no spec. For a given type,
        // the child's spec must be found and the text of its EntryType field must contain the
        // type's name.
        if (entryType == -1)
            return true;
        const OVObjectSpec* childSpec = plan.getObjectSpec(child->getSpecId());
        const OVVarSpec* types = childSpec ? childSpec->findVarSpec(EntryType) : nullptr;
        if (types && types->getSpec().find(typeName) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

int Diary::getFieldSpecs(OVObjectSpec* spec)
{
    if (!spec)
        return OVErrC_ok;
    for (const CatalogueRow& row : catalogue) {
        spec->addVarSpec(new OVVarSpec(row.name, std::string(), false, false, true, false, false,
            row.type, parameterOf(row.name)));
    }
    return OVErrC_ok;
}

// The ids follow the order of the object table. The plan's own id comes first when withPlan is
// set, whatever entryType asks for.
std::vector<int> Diary::getBookmarks(int entryType, bool withPlan) const
{
    std::vector<int> ids;
    if (withPlan)
        ids.push_back(getId());
    for (int position = 0; position < getObjectCount(); ++position) {
        // The table also holds objects that are not entries, such as resources, so the cast has to
        // filter them out before the state and properties are read.
        const auto* entry = dynamic_cast<const DiaryEntry*>(getObjectAt(position));
        if (!entry || entry->getState() == 'D' || !entry->getProps()
            || !entry->getProps()->isBookmark())
            continue;
        const OVObjectSpec* spec = getObjectSpec(entry->getSpecId());
        if (spec && holdsChildrenOf(*this, *spec, entryType))
            ids.push_back(entry->getId());
    }
    return ids;
}

} // namespace Omvari

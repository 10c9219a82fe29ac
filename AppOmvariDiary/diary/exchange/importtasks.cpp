// ImportTasks: registration, stored form and the run that brings a CSV file of tasks into the plan.
#include "AppOmvariDiary/diary/exchange/importtasks.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibObject/object/ovobjectindex.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <limits>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Omvari {

namespace {

const OVObjectRegistrar registrar(DiaryClassName::ImportTasks, &ImportTasks::create);

const char* const detailsColumn = "Details";
const char* const remainingColumn = "Remaining";
const char* const resourceColumn = "Resource";
const char* const spentColumn = "Spent";
const char* const spentDateColumn = "SpentDate";

// How much of a value from the file an error message shows: enough to find
// it in the file, never a whole binary file in a message box.
constexpr std::size_t shownValueBytes = 60;
// How much of the list of a type's variables an error message shows.
constexpr std::size_t shownListBytes = 1000;
// How much of the reason a field gives for refusing a value an error message
// shows: the reason holds the value.
constexpr std::size_t shownReasonBytes = 200;

// A value from the file as an error message shows it, between quotes.
std::string shownValue(const std::string& value)
{
    return visibleText(value, true, false, shownValueBytes);
}

// The variables of spec, which its key column may name, as a list to read.
std::string variableList(const OVObjectSpec& spec)
{
    std::string list;
    for (int i = 0; i < spec.getVarSpecCount(); ++i)
        list += (i ? ", " : "") + spec.getVarSpec(i)->getTag();
    return visibleText(list, false, false, shownListBytes);
}

// What a column of the file gives: a variable's value, or one the import reads itself.
enum class ColumnRole { Variable, Details, Resource, Remaining, Spent, SpentDate };

ColumnRole roleOf(const std::string& header)
{
    const struct
    {
        const char* name;
        ColumnRole role;
    } ownColumns[] = { { detailsColumn, ColumnRole::Details },
        { resourceColumn, ColumnRole::Resource }, { remainingColumn, ColumnRole::Remaining },
        { spentColumn, ColumnRole::Spent }, { spentDateColumn, ColumnRole::SpentDate } };
    for (const auto& own : ownColumns) {
        if (header == own.name)
            return own.role;
    }
    return ColumnRole::Variable;
}

// A column as the header names it, looked up once a run: every row reads it alike.
struct Column
{
    std::string header;
    ColumnRole role = ColumnRole::Variable;
    // The spec's variable of that name, which an object the run makes has; null: none.
    const OVVarSpec* varSpec = nullptr;
    std::string tag; // the header before a ':', or all of it
    std::string assoc; // the header after a ':'
    // Where the last object looked at held its own variable of the column; -1: nowhere yet.
    mutable int lastIndex = -1;
};

// Whether entry has a variable of its own for the column.  The objects of one spec list their
// variables alike, so the place the last one held it is tried before the list is searched.
bool hasOwnVariable(const DiaryEntry& entry, const Column& column)
{
    const int last = column.lastIndex;
    if (last >= 0 && last < entry.getVariableCount(false)
        && entry.getVariableTag(last) == column.header)
        return true;
    column.lastIndex = entry.findVariableIndex(column.header);
    return column.lastIndex >= 0;
}

Column columnOf(const OVObjectSpec& spec, const std::string& header)
{
    Column column;
    column.header = header;
    column.role = roleOf(header);
    column.varSpec = spec.findVarSpec(header);
    column.tag = header;
    OVVarSpec::splitTag(header, column.tag, column.assoc);
    return column;
}

// A user error naming the row and saying why its value is refused.
int refusedValue(int row, const std::string& reason)
{
    return raiseUserError(OVErrC_InvalidValue, OV_HERE, "Row %d: %s", row,
        visibleText(reason, false, false, shownReasonBytes).c_str());
}

// OVErrC_ok when the entry has no variable of the column or its field takes the value, stored
// then holding the other form the variable keeps it in, if any; otherwise a user error naming the
// row and saying why, before anything is written.
int checkColumn(const DiaryEntry& entry, int row, const Column& column, const std::string& value,
    std::string& stored)
{
    stored.clear();
    std::string reason;
    if (!hasOwnVariable(entry, column)
        || entry.checkFieldText(column.header, value, reason, stored))
        return OVErrC_ok;
    return refusedValue(row, reason);
}

// checkColumn for an object the run will make in plan: it has a variable of the column when
// the spec has one; its field is checked on fresh, an entry outside the plan, against the
// plan's choices, and a typed variable by its type.
int checkNewColumn(const DiaryBase& plan, const DiaryEntry& fresh, int row, const Column& column,
    const std::string& value, std::string& stored)
{
    stored.clear();
    if (!column.varSpec)
        return OVErrC_ok;
    std::string reason;
    if (fresh.checkFieldValueIn(&plan, column.tag, column.assoc, value, reason)
        && column.varSpec->checkValueText(value, reason, stored))
        return OVErrC_ok;
    return refusedValue(row, reason);
}

const char* const blanks = " \t\r\n";

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(blanks) == std::string::npos;
}

// The most hours of remaining work a row may give: a task's length is compared in whole seconds
// of the int range, and a larger number would only overflow the sums that compare them.
constexpr double maxRemainingHours = std::numeric_limits<int>::max() / 3600;

// Digits with at most one point among or after them ("2", "2.5", ".5"), nothing else: no
// exponent, no hex, no infinity, no separator of a locale, no unit.
bool isPlainDecimal(std::string_view text)
{
    const bool onlyDigitsAndPoints = text.find_first_not_of("0123456789.") == std::string::npos;
    return onlyDigitsAndPoints && std::count(text.begin(), text.end(), '.') <= 1
        && text.find_first_of("0123456789") != std::string_view::npos;
}

// The text without the blanks around it.
std::string_view withoutBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The hours of a Remaining field, read exactly: a plain decimal number in the C form, a plus
// before it and blanks around it allowed, from 0 to the most a task's length holds.  Any other
// text is refused, with why when it is a number out of that range.
bool readRemainingHours(const std::string& field, double& hours, std::string& why)
{
    std::string_view text = withoutBlanks(field);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (negative || text.front() == '+'))
        text.remove_prefix(1);
    if (!isPlainDecimal(text))
        return false;
    double read = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, read);
    if (stop != end)
        return false;
    if (negative) {
        why = "the hours must be 0 or more";
        return false;
    }
    if (error != std::errc() || read > maxRemainingHours) {
        why = formatString("the hours must be at most %.0f", maxRemainingHours);
        return false;
    }
    hours = read;
    return true;
}

// The day and time a row's spent time goes to, read as the user wrote it: a day out of its
// month or a weekday not its date's names no day, and is never carried into another.  A bare
// day means its start: the midnight written first is read exactly too, and a time the field
// names comes after it and holds.
OVDate readSpentDate(const std::string& field, std::string& why)
{
    return OVDate::readTyped("12:00AM " + field, nullptr, nullptr, &why);
}

// A data row's fields as the file gives them.
using Fields = std::vector<std::string>;

// What the check pass made of one data row, kept for the apply pass, which
// applies exactly that.
struct RowPlan
{
    int row = 0; // row number in the file, the header being row 1
    double remaining = -1.0; // hours; below 0 when the row gives none
    OVDuration spent { 0 };
    OVDate spentDate;
    bool skipped = false; // an empty key, or a found object while updates are off
    DiaryEntry* found = nullptr; // the object of the key when the row was last placed
    // Whether the values the row writes into variables were checked, and on
    // which object (null: on one to make).
    bool checked = false;
    const DiaryEntry* checkedOn = nullptr;
};

// Reads the field of one of the import's own columns into row; false when it cannot be read,
// with why when a date or a length says it.
bool readOwnColumn(ColumnRole role, const std::string& field, RowPlan& row, std::string& why)
{
    if (role == ColumnRole::Remaining)
        return readRemainingHours(field, row.remaining, why);
    // A length is read as the entry editor reads one: "1:75" is refused, not taken as 02:15.
    if (role == ColumnRole::Spent) {
        return OVDuration::readTyped(field, row.spent, &why);
    }
    if (role == ColumnRole::SpentDate) {
        row.spentDate = readSpentDate(field, why);
        return row.spentDate.isValid();
    }
    return true;
}

// The test seam's step that fails (0: none).
int failingStep = 0;
// The test seam run between the passes (null: none).
void (*afterCheck)() = nullptr;
// Entries the last run looked at to find objects by their key.
long long entryVisits = 0;

// A task list far larger than any real one; the bound keeps a file sent by
// someone else from holding the program for long or taking its memory.
constexpr std::int64_t maxFileBytes = std::int64_t(ImportTasks::maxFileMegabytes) << 20;

int tooLarge(const std::string& file)
{
    return raiseUserError(OVErrC_FileOpen, OV_HERE,
        "The file %s is larger than %d MB, the most a task import reads.", file.c_str(),
        ImportTasks::maxFileMegabytes);
}

// The whole of a file for the import, read once: only a regular file of at
// most the bound, never one of the kernel's, and never waiting on a pipe.
int readImportFile(const std::string& file, std::string& text)
{
    switch (OVFileIO::readRegularFile(file, maxFileBytes, false, text)) {
    case OVFileIO::RegularFile::Opened:
        return OVErrC_ok;
    case OVFileIO::RegularFile::NotRegular:
        return raiseUserError(OVErrC_FileOpen, OV_HERE,
            "The file %s is not a regular file; a task import reads only regular files.",
            file.c_str());
    case OVFileIO::RegularFile::TooLarge:
        return tooLarge(file);
    case OVFileIO::RegularFile::NotOpened:
        break;
    }
    return raiseUserError(OVErrC_FileOpen, OV_HERE, "Could not open the file %s", file.c_str());
}

// Reads a text the run holds as a stream, without a copy of it.  Nothing is
// ever written through it, so the text stays as it was read.
class TextBuffer : public std::streambuf
{
public:
    explicit TextBuffer(const std::string& text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// Each quote opens or closes a quoted stretch ("" inside one closes and
// opens again), so a record whose quotes are odd in number is still open.
bool closesQuotes(const std::string& text)
{
    return std::count(text.begin(), text.end(), '"') % 2 == 0;
}

// The next record as the file holds it: its lines, joined by line ends while
// a quote is open.  False at the end of the file; unclosed is set when the
// file ended inside a quote.
bool readRecordText(std::istream& in, std::string& record, bool& unclosed)
{
    unclosed = false;
    if (!std::getline(in, record))
        return false;
    std::string line;
    while (!closesQuotes(record)) {
        if (!std::getline(in, line)) {
            unclosed = true;
            break;
        }
        record += '\n';
        record += line;
    }
    return true;
}

} // namespace

struct ImportTasks::Impl
{
    std::string m_name; // shown in the list and used to find the definition
    std::string m_file; // path of the CSV file
    int m_entry = -1; // target entry, or the plan's own id for the top level
    int m_spec = -1; // spec of the objects matched and created
    bool m_update = true; // update objects that exist already
    bool m_details = true; // take the "Details" column
    bool m_updateRemaining = true; // "Remaining" sets the completion of touched objects too
    bool m_preClose = true; // complete the untouched leaf objects of the spec first
    bool m_clearTime = false; // remove all spent time under the target first
    std::vector<Column> m_columns; // the file's first row, during a run only

    // The run's context.
    DiaryBase* plan = nullptr;
    DiaryEntry* target = nullptr; // null: the top level
    // Stands for the objects the run makes while their rows are checked.
    std::unique_ptr<DiaryEntry> m_fresh;
    // The day time spent goes to when a row names none: the day the run began.
    OVDate m_today;
    // The file as the run read it, once: both passes read this text, so that
    // what is applied is what was checked.
    std::string m_text;
    // What the check pass made of each data row, in the file's order.
    std::vector<RowPlan> m_rows;
    // By column, each value the check pass read that its variable keeps in
    // another form (a date year first), with that form: the apply pass
    // writes it without reading the text again.
    std::vector<std::unordered_map<std::string, std::string>> m_storedTexts;

    void copyStored(const Impl& other)
    {
        m_name = other.m_name;
        m_file = other.m_file;
        m_entry = other.m_entry;
        m_spec = other.m_spec;
        m_update = other.m_update;
        m_details = other.m_details;
        m_updateRemaining = other.m_updateRemaining;
        m_preClose = other.m_preClose;
        m_clearTime = other.m_clearTime;
    }

    // The target's entries: the target itself, or every top-level entry.
    std::vector<DiaryEntry*> roots() const
    {
        if (target)
            return { target };
        std::vector<DiaryEntry*> out;
        for (int i = 0; i < plan->getTopEntryCount(); ++i)
            out.push_back(plan->getTopEntry(i));
        return out;
    }

    // No time recorded and no progress.  The entered completion and the
    // sessions count as well as the calculated totals, which are only as
    // fresh as the last recalculation.  A session running on the entry is
    // work under way, however little of it the sessions hold yet: closing
    // the entry would end it.
    static bool isUntouched(const DiaryEntry& entry)
    {
        const EntrySpent& spent = *entry.getSpent();
        const EntryTime& time = *entry.getTime();
        return spent.getCurrentSession().getSlot().getStart().isInfinite()
            && spent.getTimeSpent().getTotalSeconds() == 0
            && spent.getSession().getTotalDuration().getTotalSeconds() == 0
            && time.getTotalCompletion() == 0.0 && time.getCompletion() == 0.0;
    }

    bool hasSpec(const DiaryEntry& entry) const
    {
        return entry.getSpecId() == m_spec || plan->inheritsSpec(m_spec, entry.getSpecId());
    }

    std::string keyOf(DiaryEntry& entry) const
    {
        return entry.getVariableText(m_columns.front().header, false, false);
    }

    // The objects of the spec under the target by their key, each key's in
    // depth-first order, so that one walk serves every row.  An object whose
    // key a row changes moves to its new key's end.
    mutable std::unordered_map<std::string, std::deque<DiaryEntry*>> m_byKey;
    mutable bool m_indexStale = true;

    void indexSubtree(DiaryEntry* entry) const
    {
        ++entryVisits;
        if (hasSpec(*entry))
            m_byKey[keyOf(*entry)].push_back(entry);
        for (int i = 0; i < entry->getChildCount(); ++i)
            indexSubtree(entry->getChild(i));
    }

    void rebuildIndex() const
    {
        m_byKey.clear();
        for (DiaryEntry* root : roots())
            indexSubtree(root);
        m_indexStale = false;
    }

    DiaryEntry* findObject(const std::string& key) const
    {
        if (m_indexStale)
            rebuildIndex();
        const auto it = m_byKey.find(key);
        if (it == m_byKey.end())
            return nullptr;
        std::deque<DiaryEntry*>& holders = it->second;
        while (!holders.empty()) {
            DiaryEntry* entry = holders.front();
            ++entryVisits;
            if (hasSpec(*entry) && keyOf(*entry) == key)
                return entry;
            // Its key changed on the way (a derived value): filed anew.
            holders.pop_front();
            if (hasSpec(*entry))
                m_byKey[keyOf(*entry)].push_back(entry);
        }
        return nullptr;
    }

    // The row changed the object's key from oldKey: it is found by the new one.
    void rekey(DiaryEntry* entry, const std::string& oldKey) const
    {
        const auto it = m_byKey.find(oldKey);
        if (it != m_byKey.end()) {
            std::deque<DiaryEntry*>& holders = it->second;
            if (!holders.empty() && holders.front() == entry)
                holders.pop_front();
            else if (!holders.empty() && holders.back() == entry)
                holders.pop_back();
            else
                holders.erase(std::remove(holders.begin(), holders.end(), entry), holders.end());
        }
        m_byKey[keyOf(*entry)].push_back(entry);
    }

    // The member tag under which new objects enter the target; empty when
    // the target's spec holds no array of them (or there is no spec).
    std::string memberTag() const
    {
        const int parentSpec = target ? target->getSpecId() : plan->getSpecId();
        const OVObjectSpec* spec = plan->getObjectSpec(parentSpec);
        std::string tag;
        for (int i = 0; spec && i < spec->getChildCount(); ++i) {
            const OVObjectSpecChild* child = spec->getChild(i);
            if (child->isArray() && child->getSpecId() == m_spec)
                tag = child->getMemberTag();
        }
        return tag;
    }

    std::string targetName() const
    {
        return target ? target->getProps()->getTitle() : "the top level of the database";
    }

    void endRun()
    {
        m_columns.clear();
        m_storedTexts.clear();
        m_byKey.clear();
        m_fresh.reset();
        std::string().swap(m_text);
        std::vector<RowPlan>().swap(m_rows);
    }

    int checkAndApply();
    int check(bool canCreate);
    int readHeader(std::istream& in);
    int forEachRow(std::istream& in, const std::function<int(int, Fields&)>& eachRow);
    int placeRow(RowPlan& row, const Fields& fields, bool canCreate);
    int checkRow(RowPlan& row, const Fields& fields, bool canCreate);
    int readOwnColumns(RowPlan& row, const Fields& fields) const;
    int checkVariables(const RowPlan& row, const Fields& fields, const DiaryEntry* found);
    void keepStored(size_t column, const std::string& value, std::string&& stored);
    const std::string* storedText(size_t column, const std::string& value) const;
    int preClose(DiaryEntry& entry, const OVDate& now);
    // Keeps, for a take-back, each entry of the subtree that has spent time.
    void keepTimed(const DiaryEntry& entry);
    int apply(const std::string& tag);
    void takeBack();
    int applyRow(RowPlan& row, const Fields& fields, const std::string& tag);
    int applyColumns(DiaryEntry& entry, const RowPlan& row, const Fields& fields, bool checked);
    int writeVariable(
        DiaryEntry& entry, int row, size_t column, const std::string& value, bool checked) const;
    int useResource(DiaryEntry& entry, const std::string& name);
};

// ---------------------------------------------------------------------------
// Construction, registration, stored form

ImportTasks::ImportTasks()
    : impl(std::make_unique<Impl>())
{
    initClassId();
}

ImportTasks::ImportTasks(const ImportTasks& other)
    : OVObject(other)
    , impl(std::make_unique<Impl>())
{
    impl->copyStored(*other.impl);
    initClassId();
}

ImportTasks& ImportTasks::operator=(const ImportTasks& other)
{
    if (this != &other) {
        OVObject::operator=(other);
        impl->copyStored(*other.impl);
    }
    return *this;
}

ImportTasks::~ImportTasks() = default;

int ImportTasks::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<ImportTasks>(out, source, DiaryClassName::ImportTasks);
}

void ImportTasks::initClassId()
{
    identifyClass(DiaryClassName::ImportTasks, &create);
}

std::ostream& ImportTasks::dump(std::ostream& os, int indent) const
{
    OVDump d("ImportTasks", os, indent);
    OV_DUMP(d, impl->m_name);
    OV_DUMP(d, impl->m_file);
    OV_DUMP(d, impl->m_entry);
    OV_DUMP(d, impl->m_spec);
    OV_DUMP(d, impl->m_update);
    OV_DUMP(d, impl->m_details);
    OV_DUMP(d, impl->m_updateRemaining);
    OV_DUMP(d, impl->m_preClose);
    OV_DUMP(d, impl->m_clearTime);
    return d.base<OVObject>(*this);
}

int ImportTasks::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    (void)flags;
    OVSrlValue<int> entry(&impl->m_entry);
    OVSrlValue<int> spec(&impl->m_spec);
    OVSrlValue<bool> update(&impl->m_update);
    OVSrlValue<bool> details(&impl->m_details);
    OVSrlValue<bool> updateRemaining(&impl->m_updateRemaining);
    OVSrlValue<bool> preClose(&impl->m_preClose);
    OVSrlValue<bool> clearTime(&impl->m_clearTime);
    try {
        OV_CHECK(serialiseString(in, out, prefix, "name", impl->m_name, false));
        OV_CHECK(serialiseString(in, out, prefix, "file", impl->m_file, false));
        OV_CHECK(serialiseValue(in, out, prefix, "entry", entry));
        OV_CHECK(serialiseValue(in, out, prefix, "spec", spec));
        OV_CHECK(serialiseValue(in, out, prefix, "update", update));
        OV_CHECK(serialiseValue(in, out, prefix, "details", details));
        OV_CHECK(serialiseValue(in, out, prefix, "updateRemaining", updateRemaining));
        OV_CHECK(serialiseValue(in, out, prefix, "preClose", preClose));
        OV_CHECK(serialiseValue(in, out, prefix, "clearTime", clearTime));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Members

const std::string& ImportTasks::getName() const
{
    return impl->m_name;
}
const std::string& ImportTasks::getFile() const
{
    return impl->m_file;
}
int ImportTasks::getEntry() const
{
    return impl->m_entry;
}
int ImportTasks::getSpec() const
{
    return impl->m_spec;
}
bool ImportTasks::getUpdate() const
{
    return impl->m_update;
}
bool ImportTasks::getDetails() const
{
    return impl->m_details;
}
bool ImportTasks::getUpdateRemaining() const
{
    return impl->m_updateRemaining;
}
bool ImportTasks::getPreClose() const
{
    return impl->m_preClose;
}
bool ImportTasks::getClearTime() const
{
    return impl->m_clearTime;
}
void ImportTasks::setName(const std::string& name)
{
    impl->m_name = name;
}
void ImportTasks::setFile(const std::string& file)
{
    impl->m_file = file;
}
void ImportTasks::setEntry(int id)
{
    impl->m_entry = id;
}
void ImportTasks::setSpec(int id)
{
    impl->m_spec = id;
}
void ImportTasks::setUpdate(bool update)
{
    impl->m_update = update;
}
void ImportTasks::setDetails(bool details)
{
    impl->m_details = details;
}
void ImportTasks::setUpdateRemaining(bool updateRemaining)
{
    impl->m_updateRemaining = updateRemaining;
}
void ImportTasks::setPreClose(bool preClose)
{
    impl->m_preClose = preClose;
}
void ImportTasks::setClearTime(bool clearTime)
{
    impl->m_clearTime = clearTime;
}

void ImportTasks::replaceId(int oldId, int newId)
{
    if (impl->m_entry == oldId)
        impl->m_entry = newId;
    if (impl->m_spec == oldId)
        impl->m_spec = newId;
}

void ImportTasks::setFailingStepForTest(int step)
{
    failingStep = step;
}

// ---------------------------------------------------------------------------
// The run: everything the file says is read and checked first, so that a
// refused file leaves the plan untouched; then the plan changes and the
// changes are committed as one transaction.  A failure while applying takes
// back what was applied, so a failed run changes nothing.

int ImportTasks::run(DiaryBase& plan)
{
    OV_CHECK(plan.commitRefusedStep());
    impl->plan = &plan;
    impl->target = nullptr;
    impl->m_columns.clear();
    impl->m_byKey.clear();
    impl->m_storedTexts.clear();
    impl->m_indexStale = true;
    entryVisits = 0;
    if (impl->m_entry != plan.getId()) {
        impl->target = plan.getEntry(impl->m_entry);
        if (!impl->target)
            return raiseUserError(
                OVErrC_InvalidValue, OV_HERE, "%s", "Could not locate the entry to import to.");
    }
    int status = OVErrC_ok;
    try {
        status = impl->checkAndApply();
    } catch (const OVErrDetails&) {
        impl->endRun();
        OV_RETHROW();
    }
    impl->endRun();
    return isError(status) ? OV_TRACE() : OVErrC_ok;
}

void ImportTasks::setAfterCheckForTest(void (*hook)())
{
    afterCheck = hook;
}

long long ImportTasks::entryVisitsForTest()
{
    return entryVisits;
}

int ImportTasks::Impl::checkAndApply()
{
    // The file is read once, into memory: every row of that text is checked
    // before the plan changes, then exactly what was checked is applied.
    const std::string tag = memberTag();
    m_fresh = std::make_unique<DiaryEntry>();
    m_today = startOfDay(OVDate::now());
    OV_CHECK(readImportFile(m_file, m_text));
    OV_CHECK(check(!tag.empty()));
    if (afterCheck)
        afterCheck();
    // What the run adds, and the entries it changes, can be taken back
    // alone: a running session and other changes not yet committed stay.
    plan->beginAdditions(target);
    int status = OVErrC_ok;
    try {
        status = apply(tag);
    } catch (const OVErrDetails&) {
        takeBack();
        OV_RETHROW();
    }
    if (isError(status)) {
        takeBack();
        return OV_TRACE();
    }
    return OVErrC_ok;
}

int ImportTasks::Impl::apply(const std::string& tag)
{
    const OVDate now = OVDate::now();
    for (DiaryEntry* root : roots()) {
        if (m_preClose)
            OV_CHECK(preClose(*root, now));
    }
    for (DiaryEntry* root : roots()) {
        if (!m_clearTime)
            continue;
        keepTimed(*root);
        root->clearSpentSessions();
    }
    // The check pass changed nothing, so its index holds unless closing or clearing may have
    // changed what a derived key reads.
    if (m_preClose || m_clearTime)
        m_indexStale = true;
    // The same text the check pass read: its rows are the checked ones, in
    // the same order.
    TextBuffer buffer(m_text);
    std::istream in(&buffer);
    std::string header;
    bool unclosed = false;
    readRecordText(in, header, unclosed);
    std::size_t next = 0;
    OV_CHECK(forEachRow(in, [&](int number, Fields& fields) {
        if (next >= m_rows.size() || m_rows[next].row != number)
            return raiseInternalError(
                OVErrC_InvalidState, OV_HERE, "Row %d was not checked.", number);
        RowPlan& row = m_rows[next++];
        if (row.row == failingStep)
            return raiseInternalError(
                OVErrC_InvalidState, OV_HERE, "Row %d: failing as the test asked.", row.row);
        OV_CHECK(applyRow(row, fields, tag));
        return OVErrC_ok;
    }));
    const int lastRow = m_rows.empty() ? 1 : m_rows.back().row;
    if (failingStep > lastRow)
        return raiseInternalError(
            OVErrC_InvalidState, OV_HERE, "%s", "The commit is failing as the test asked.");
    OV_CHECK(plan->commitTransaction("Import Tasks"));
    plan->endAdditions();
    return OVErrC_ok;
}

// The plan returns to where the run began: what it added goes, the entries
// it changed take back their forms.  The failure that led here is the one
// reported.
void ImportTasks::Impl::takeBack()
{
    m_byKey.clear();
    m_indexStale = true;
    try {
        const int status = plan->takeBackAdditions();
        if (isError(status))
            OV_TRACE();
    } catch (const OVErrDetails&) {
    }
}

// The header row: its first field must name a variable of the spec.
int ImportTasks::Impl::readHeader(std::istream& in)
{
    std::string text;
    bool unclosed = false;
    std::vector<std::string> header;
    m_columns.clear();
    if (readRecordText(in, text, unclosed)) {
        std::istringstream record(text);
        header = readCsvRecord(record);
    }
    if (unclosed)
        return raiseUserError(
            OVErrC_InvalidValue, OV_HERE, "%s", "Row 1: A quoted field is not closed.");
    if (header.empty())
        return raiseUserError(
            OVErrC_InvalidValue, OV_HERE, "%s", "Row 1: There are no columns in the CSV file.");
    const OVObjectSpec* spec = plan->getObjectSpec(m_spec);
    if (!spec)
        return raiseUserError(
            OVErrC_InvalidValue, OV_HERE, "%s", "Could not locate that object spec.");
    if (!spec->findVarSpec(header.front()))
        return raiseUserError(OVErrC_InvalidValue, OV_HERE,
            "Row 1: Cannot find the %s variable in that spec. The first column must name one of "
            "the type's variables: %s; the other columns may also be %s.",
            shownValue(header.front()).c_str(), variableList(*spec).c_str(), spentDateColumn);
    m_columns.reserve(header.size());
    for (const std::string& name : header)
        m_columns.push_back(columnOf(*spec, name));
    return OVErrC_ok;
}

// Reads the header and checks every data row of the text the run read,
// keeping what each row asks for; the plan does not change.
int ImportTasks::Impl::check(bool canCreate)
{
    TextBuffer buffer(m_text);
    std::istream in(&buffer);
    OV_CHECK(readHeader(in));
    m_rows.clear();
    return forEachRow(in, [&](int number, Fields& fields) {
        RowPlan row;
        row.row = number;
        OV_CHECK(checkRow(row, fields, canCreate));
        m_rows.push_back(row);
        return OVErrC_ok;
    });
}

// Hands every data row after the header to eachRow with its number; only one
// row's fields are held.
int ImportTasks::Impl::forEachRow(std::istream& in, const std::function<int(int, Fields&)>& eachRow)
{
    std::string text;
    // One stream for every record: making one per row costs more than reading the row.
    std::istringstream record;
    for (int row = 2;; ++row) {
        bool unclosed = false;
        const bool more = readRecordText(in, text, unclosed);
        if (unclosed)
            return raiseUserError(
                OVErrC_InvalidValue, OV_HERE, "Row %d: A quoted field is not closed.", row);
        if (!more)
            break;
        record.clear();
        record.str(text);
        Fields fields = readCsvRecord(record);
        if (fields.empty())
            break;
        if (fields.size() != m_columns.size())
            return raiseUserError(OVErrC_InvalidValue, OV_HERE,
                "Row %d: Number of columns does not match Row 1.", row);
        if (row - 1 > ImportTasks::maxRows)
            return raiseUserError(OVErrC_InvalidValue, OV_HERE,
                "Row %d: The file holds more than %d rows, the most a task import reads.", row,
                ImportTasks::maxRows);
        OV_CHECK(eachRow(row, fields));
    }
    return OVErrC_ok;
}

// Finds the row's object by its key, and whether the run skips the row.
int ImportTasks::Impl::placeRow(RowPlan& row, const Fields& fields, bool canCreate)
{
    const std::string& key = fields.front();
    row.found = nullptr;
    row.skipped = key.empty();
    if (row.skipped)
        return OVErrC_ok;
    row.found = findObject(key);
    row.skipped = row.found && !m_update;
    if (!row.skipped && !row.found && !canCreate)
        return raiseUserError(OVErrC_InvalidValue, OV_HERE,
            "Row %d: Cannot create objects of that type at %s.", row.row, targetName().c_str());
    return OVErrC_ok;
}

// Reads the row's values and finds out whether the row can be applied; a
// row that the run will skip is not checked.  Every value the row writes
// into a variable is checked too, the key of an object it makes included,
// on the object it goes to: the apply pass writes them without asking again.
int ImportTasks::Impl::checkRow(RowPlan& row, const Fields& fields, bool canCreate)
{
    OV_CHECK(placeRow(row, fields, canCreate));
    if (row.skipped)
        return OVErrC_ok;
    OV_CHECK(checkVariables(row, fields, row.found));
    OV_CHECK(readOwnColumns(row, fields));
    row.checked = true;
    row.checkedOn = row.found;
    return OVErrC_ok;
}

// Reads the values of the import's own columns into row; a value that cannot
// be read refuses the file, naming the row, the column and why.
int ImportTasks::Impl::readOwnColumns(RowPlan& row, const Fields& fields) const
{
    row.spentDate = m_today;
    for (size_t column = 1; column < fields.size(); ++column) {
        const ColumnRole role = m_columns[column].role;
        const std::string& field = fields[column];
        if (role == ColumnRole::Variable || isBlank(field))
            continue;
        std::string why; // what makes a date name no day, or a length no length
        if (!readOwnColumn(role, field, row, why)) {
            const std::string because
                = why.empty() ? why : ": " + visibleText(why, false, false, shownReasonBytes);
            return raiseUserError(OVErrC_InvalidValue, OV_HERE,
                "Row %d: The %s value \"%s\" cannot be read%s.", row.row,
                shownValue(m_columns[column].header).c_str(), shownValue(field).c_str(),
                because.c_str());
        }
    }
    return OVErrC_ok;
}

// The values the row writes into variables: an object it makes gets the key
// and is checked as its spec makes it; found is the object it updates.
int ImportTasks::Impl::checkVariables(
    const RowPlan& row, const Fields& fields, const DiaryEntry* found)
{
    std::string stored;
    if (!found)
        OV_CHECK(
            checkNewColumn(*plan, *m_fresh, row.row, m_columns.front(), fields.front(), stored));
    for (size_t column = 1; column < fields.size(); ++column) {
        const Column& each = m_columns[column];
        if (each.role != ColumnRole::Variable)
            continue;
        const std::string& field = fields[column];
        if (found)
            OV_CHECK(checkColumn(*found, row.row, each, field, stored));
        else
            OV_CHECK(checkNewColumn(*plan, *m_fresh, row.row, each, field, stored));
        keepStored(column, field, std::move(stored));
    }
    return OVErrC_ok;
}

// Only a value kept in another form than its text (a date, year first) is noted.
void ImportTasks::Impl::keepStored(size_t column, const std::string& value, std::string&& stored)
{
    if (stored.empty())
        return;
    if (m_storedTexts.size() <= column)
        m_storedTexts.resize(column + 1);
    m_storedTexts[column].try_emplace(value, std::move(stored));
}

const std::string* ImportTasks::Impl::storedText(size_t column, const std::string& value) const
{
    if (column >= m_storedTexts.size())
        return nullptr;
    const auto found = m_storedTexts[column].find(value);
    return found == m_storedTexts[column].end() ? nullptr : &found->second;
}

int ImportTasks::Impl::preClose(DiaryEntry& entry, const OVDate& now)
{
    if (entry.getChildCount() > 0) {
        for (int i = 0; i < entry.getChildCount(); ++i)
            OV_CHECK(preClose(*entry.getChild(i), now));
        return OVErrC_ok;
    }
    if (hasSpec(entry) && isUntouched(entry)) {
        plan->keepBeforeChange(entry);
        (void)entry.complete(now);
    }
    return OVErrC_ok;
}

// Every entry of the subtree whose spent time clearing empties.
void ImportTasks::Impl::keepTimed(const DiaryEntry& entry)
{
    for (int i = 0; i < entry.getChildCount(); ++i)
        keepTimed(*entry.getChild(i));
    const EntrySpent* spent = entry.getSpent();
    if (spent && spent->getSession().size() > 0)
        plan->keepBeforeChange(entry);
}

// The row as the check pass read it, on its object found now, or made.  The
// rows before it may have made or renamed the object of its key: values
// checked on another object than the one they now go to, or not checked at
// all, are checked on it.
int ImportTasks::Impl::applyRow(RowPlan& row, const Fields& fields, const std::string& tag)
{
    const DiaryEntry* checkedOn = row.checkedOn;
    OV_CHECK(placeRow(row, fields, !tag.empty()));
    if (row.skipped)
        return OVErrC_ok;
    // A row skipped at the check has its own columns read only now.
    if (!row.checked)
        OV_CHECK(readOwnColumns(row, fields));
    const bool checked = row.checked && row.found == checkedOn;
    DiaryEntry* entry = row.found;
    if (!entry) {
        OV_CHECK(plan->createEntry(target, tag, m_spec, &entry));
        if (hasOwnVariable(*entry, m_columns.front()))
            OV_CHECK(writeVariable(*entry, row.row, 0, fields.front(), checked));
        // A new object comes last in the walk's order, after every one
        // indexed so far.
        if (!m_indexStale)
            indexSubtree(entry);
    }
    const std::string before = keyOf(*entry);
    OV_CHECK(applyColumns(*entry, row, fields, checked));
    plan->keepBeforeUpdate(*entry);
    OV_CHECK(entry->updateVariables());
    if (!m_indexStale && hasSpec(*entry) && keyOf(*entry) != before)
        rekey(entry, before);
    return OVErrC_ok;
}

// Each change is kept for a take-back as it is made: a variable set alone
// keeps only the variable, any other change the entry's whole form.
int ImportTasks::Impl::applyColumns(
    DiaryEntry& entry, const RowPlan& row, const Fields& fields, bool checked)
{
    for (size_t column = 1; column < fields.size(); ++column) {
        const Column& each = m_columns[column];
        const std::string& field = fields[column];
        if (each.role == ColumnRole::Details) {
            if (!m_details)
                continue;
            plan->keepBeforeChange(entry);
            entry.getProps()->setDetails(field);
        } else if (each.role == ColumnRole::Resource) {
            if (isBlank(field))
                continue;
            plan->keepBeforeChange(entry);
            OV_CHECK(useResource(entry, field));
        } else if (each.role == ColumnRole::Variable) {
            if (!hasOwnVariable(entry, each))
                continue;
            plan->keepBeforeSet(entry, each.header);
            OV_CHECK(writeVariable(entry, row.row, column, field, checked));
        }
    }
    const bool untouched = isUntouched(entry);
    const double seconds = entry.getTime()->getDuration().getTotalSeconds();
    if (row.remaining >= 0.0 && (m_updateRemaining || untouched) && seconds > 0) {
        const double remaining = row.remaining * 3600.0;
        const double most = std::max(remaining, seconds);
        plan->keepBeforeChange(entry);
        entry.setCompletion((most - remaining) / most * 100.0, false);
    }
    if (row.spent.getTotalSeconds() > 0) {
        plan->keepBeforeChange(entry);
        OV_CHECK(
            entry.getSpent()->addSpent(row.spentDate, row.spent, entry.getProps()->getResource()));
    }
    return OVErrC_ok;
}

// Writes a value of the file into the variable of the column, which entry
// has.  A value is written unasked only when the check pass took it on this
// very object; any other is asked of the object's field first, so that no
// value the field refuses is ever stored.
int ImportTasks::Impl::writeVariable(
    DiaryEntry& entry, int row, size_t column, const std::string& value, bool checked) const
{
    const Column& each = m_columns[column];
    if (checked)
        return entry.setCheckedVariable(each.header, value, false, storedText(column, value));
    std::string stored;
    OV_CHECK(checkColumn(entry, row, each, value, stored));
    return entry.setCheckedVariable(each.header, value, false, stored.empty() ? nullptr : &stored);
}

// The resource of that exact name, made once when the plan has none; it
// enters the plan inside the import's own transaction.
int ImportTasks::Impl::useResource(DiaryEntry& entry, const std::string& name)
{
    Resource* resource = plan->findResource(name);
    if (!resource) {
        auto* made = new Resource();
        made->setName(name);
        int status = OVErrC_ok;
        try {
            status = plan->addObject(made, plan, "R", std::string(), -1, std::string());
        } catch (const OVErrDetails&) {
            if (plan->getObject(made->getId()) != made)
                delete made;
            OV_RETHROW();
        }
        if (isError(status)) {
            if (plan->getObject(made->getId()) != made)
                delete made;
            return OV_TRACE();
        }
        resource = made;
    }
    entry.getProps()->setResource(resource->getId());
    return OVErrC_ok;
}

} // namespace Omvari

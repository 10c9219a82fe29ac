// CSV export of entries: header, entry lines depth first, and the crash-safe write of the file.
#include "AppOmvariDiary/diary/exchange/export.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/object/ovidlist.h"

#include <sstream>

namespace Omvari {

namespace {

// Turns entries into CSV text and saves it. exportEntries gathers the header and the lines in
// memory, calling writeEntryRow for each id, which writes one entry and calls itself for the
// children; only then is the file replaced. Titles and values both go through writeLine, so they
// keep the same column order.
constexpr int ColumnCount = 9;

template <class Text> void writeLine(std::ostream& out, Text text)
{
    for (int column = 0; column < ColumnCount; ++column)
        out << (column ? "," : "") << csvField(text(column));
    out << '\n';
}

} // namespace

int writeEntryRow(
    const DiaryBase& plan, const DiaryEntry& entry, std::ostream& out, int level, int levels)
{
    writeLine(out, [&](int column) { return DiaryDisplay::getColumnText(column, entry); });
    // With levels 2, an entry at level 0 goes on to its children, and those at level 1 stop here
    // since 1 + 1 >= 2; levels 0 sets no limit.
    if (levels >= 1 && level + 1 >= levels)
        return OVErrC_ok;
    OVPtrArray<DiaryEntry> children(false);
    // A slot whose ends are the beginning of time selects every child.
    if (isError(entry.getChildren(OVDateSlot(1), children, DiaryEntry::SortByDisplayOrder, 0)))
        return OV_TRACE();
    for (const DiaryEntry* child : children) {
        if (isError(writeEntryRow(plan, *child, out, level + 1, levels)))
            return OV_TRACE();
    }
    return OVErrC_ok;
}

int exportEntries(
    const DiaryBase& plan, const OVIdList& ids, const std::string& fileName, int levels)
{
    std::ostringstream out;
    writeLine(out, [](int column) { return DiaryDisplay::getColumnTitle(column); });
    bool stopped = false;
    for (const OVIdSeq& item : ids) {
        const DiaryEntry* entry = plan.getEntry(item.m_id);
        if (!entry) {
            // Leaving the loop rather than returning lets the lines gathered so far reach the
            // file; the warning follows only if that write succeeds.
            stopped = true;
            break;
        }
        if (isError(writeEntryRow(plan, *entry, out, 0, levels))) {
            // The lines gathered before the failure are still saved; if saving fails too, that
            // error is returned instead.
            OV_CHECK(OVFileIO::replaceDurably(fileName, out.str()));
            return OV_TRACE();
        }
    }
    OV_CHECK(OVFileIO::replaceDurably(fileName, out.str()));
    if (stopped)
        return raiseWarning(OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: entry != nullptr");
    return OVErrC_ok;
}

} // namespace Omvari

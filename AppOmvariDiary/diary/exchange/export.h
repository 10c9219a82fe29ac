// CSV export of entries: the list columns of the selected entries and of the levels below them.
#pragma once

#include <iosfwd>
#include <string>

namespace Omvari {

class DiaryBase;
class DiaryEntry;
class OVIdList;

// A header of the nine list-column titles, then one line of the nine column
// texts per entry, each entry followed by its children down to levels levels
// in all (0 or less: whole subtrees).  Every field is quoted, and a text that
// a spreadsheet would take for a formula is guarded.  The file is replaced in
// one step: a failed write leaves the old file and is reported.  An id that
// names no entry stops the export with a warning; the lines before it are
// written.
int exportEntries(
    const DiaryBase& plan, const OVIdList& ids, const std::string& fileName, int levels);
// The entry's line and, within the level limit, its children's, to out.
int writeEntryRow(
    const DiaryBase& plan, const DiaryEntry& entry, std::ostream& out, int level, int levels);

} // namespace Omvari

// DiaryImport: the plan's list of task-import definitions.
#pragma once

#include "LibObject/object/ovobject.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class ImportTasks;
class OVIdString;

// Stored with the plan under "diaryImport".  A copy starts with an empty
// list, and assignment keeps the target's own list: the definitions travel
// only through the stored form and setImportTasks.
class DiaryImport : public OVObject
{
public:
    DiaryImport();
    DiaryImport(const DiaryImport& other);
    DiaryImport& operator=(const DiaryImport& other);
    ~DiaryImport() override;

    // Registered under "DiaryImport".
    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "importTasks": one object block per definition; no base entry.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int getCount() const;
    // Null outside 0 .. count - 1.
    ImportTasks* getImportTasks(int index) const;
    // The first definition of exactly that name; null when none.
    ImportTasks* findImportTasks(const std::string& name) const;
    // (index, name) per definition, in list order.
    OVIdString getNames() const;
    // A copy of definition replaces the one at index, or is appended when the
    // index is outside the list.  Always OK.
    int setImportTasks(const ImportTasks& definition, int index);
    // Nothing for an index outside the list.
    void removeImportTasks(int index);
    void replaceId(int oldId, int newId);
    // resetBase forgets the base's read entries; the list stays.
    void reset(bool resetBase);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

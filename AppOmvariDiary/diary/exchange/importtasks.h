// ImportTasks: a saved definition of how a comma-separated file of tasks enters the plan.
#pragma once

#include "LibObject/object/ovobject.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryBase;

// The file's first row names the key variable of the spec and the columns;
// every further row is one object, matched by its key under the target entry
// (the plan's own id: the top level) and created there when missing.
//
// A run is all or nothing: the file is read once, into memory, and every row
// of what was read is checked before the plan changes; exactly that is then
// applied, and the changes are committed as one transaction; a failure while
// applying takes back what was applied.  Objects are found by their key
// through an index: a run takes time and memory in proportion to the file
// and the plan.  Only a regular file of at most maxFileMegabytes and maxRows
// rows is read.
class ImportTasks : public OVObject
{
public:
    ImportTasks();
    // The nine stored members; the working header is not copied.
    ImportTasks(const ImportTasks& other);
    ImportTasks& operator=(const ImportTasks& other);
    ~ImportTasks() override;

    // Registered under "ImportTasks".
    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "name", "file", "entry", "spec", "update", "details",
    // "updateRemaining", "preClose", "clearTime"; no base entry.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    const std::string& getName() const;
    const std::string& getFile() const;
    int getEntry() const;
    int getSpec() const;
    bool getUpdate() const;
    bool getDetails() const;
    bool getUpdateRemaining() const;
    bool getPreClose() const;
    bool getClearTime() const;
    void setName(const std::string& name);
    void setFile(const std::string& file);
    void setEntry(int id);
    void setSpec(int id);
    void setUpdate(bool update);
    void setDetails(bool details);
    void setUpdateRemaining(bool updateRemaining);
    void setPreClose(bool preClose);
    void setClearTime(bool clearTime);

    // The target and the spec follow an object's new id.
    void replaceId(int oldId, int newId);

    // Reads the file and applies it to the plan; a refused file leaves the
    // plan as it was.
    int run(DiaryBase& plan);
    // Test seam: applying fails at that file row, or at the commit when the
    // step lies past the last row; 0 turns the failure off.
    static void setFailingStepForTest(int step);
    // Test seam: hook runs once every row is checked, before the plan
    // changes; null turns it off.
    static void setAfterCheckForTest(void (*hook)());
    // Test seam: the entries the last run looked at to find objects by key.
    static long long entryVisitsForTest();

    // The largest file a run reads, and the most data rows it takes; a
    // larger file is refused before reading, and one with more rows before
    // the plan changes.
    static constexpr int maxFileMegabytes = 64;
    static constexpr int maxRows = 100000;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

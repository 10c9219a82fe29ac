// OVDBManager: the recent plan files and the automatic save of a plan window.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDatabase;
class OVParamOptionGroup;

// The GUI-independent half of the window that owns an open plan file.
class OVDBManager
{
public:
    // The database is not owned and must outlive the manager.
    explicit OVDBManager(OVDatabase* database);
    virtual ~OVDBManager();
    OVDBManager(const OVDBManager&) = delete;
    OVDBManager& operator=(const OVDBManager&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The options that switch the recent-file behaviour off.
    static void addOptions(OVParamOptionGroup& group);
    // The default path of a plan file of that name.
    static std::string makeDatabasePath(const std::string& name);

    // Makes the path the most recent file and stores the list.
    int addRecentFile(const std::string& path);
    // Stores the list, without duplicates, as at most five paths.
    int saveRecentFiles();
    int loadRecentFiles();
    // A full save when one is due: the plan is loaded, writable, its file
    // not refused, set to save automatically and changed, and (unless
    // forced) the user has been idle for more than ten seconds.
    int autoSave(bool force);
    // The error number (errno) with which the folder of the plan file at
    // path refuses a new file (a read-only folder or disk, no permission),
    // found by creating and removing a temporary there through the file
    // layer, whether or not the file is there yet; 0 when it can be
    // written, or fails for another cause.  Raises nothing.
    static int planFileRefusal(const std::string& path);
    // The open plan's file cannot be replaced (refusal as planFileRefusal
    // gives it, 0 when it can): nothing saves it behind the user's back.
    void setPlanFileRefusal(int refusal);
    int planFileRefusal() const;

    bool hasExternals() const;
    bool needsSave() const;
    // The hook of the application's Import command; changes nothing.
    int importFromFile(const std::string& path, bool flag);

    std::vector<std::string>& recentFiles();
    bool recordRecent() const;
    void setRecordRecent(bool record);
    bool loadRecent() const;
    void setLoadRecent(bool load);
    // Seconds since 1970 of the user's last mouse, key, wheel, touch or gesture event.
    void setLastActivity(std::int64_t seconds);
    std::int64_t lastActivity() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

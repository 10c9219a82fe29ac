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

    // Makes the path the most recent file, here and in the stored list as
    // the settings file holds it then: only this change is stored.
    int addRecentFile(const std::string& path);
    // "Previous" after the plan at missing could not be found: it leaves the
    // recent files, and the most recent one left, which opens in its place,
    // becomes the most recent, here and in the stored list as the settings
    // file holds it then, in one change.  Answers that file, empty when
    // none is left.
    std::string previousRecentFile(const std::string& missing);
    int loadRecentFiles();
    // A full save when one is due: the plan is loaded, writable, set to save
    // automatically and changed, and (unless forced) the user has been idle
    // for more than ten seconds.  Its file is judged first
    // (judgeForAutomaticSave), and a file refused is not written:
    // planFileAccess says so.
    int autoSave(bool force);
    // Where the plan that path names really is, and whether it may be
    // written there: decided by this one function at the open and at each
    // save, whichever way the plan was named.
    struct PlanFileAccess
    {
        std::string file; // the file path leads to through its links: what a save replaces
        int refusal = 0; // errno with which the file is refused (EACCES, EPERM, EROFS); 0: none
        bool byFile = false; // the file's own permissions refuse it, not its folder
        bool metBySave = false; // a save met the refusal where the judgement foresaw none
    };
    // The plan file is judged by itself, followed through links: its folder
    // takes a new file (the file layer creates and removes a temporary
    // there), its own permissions and its mount allow a write.  A file not
    // there yet is judged by the folder it would be made in.  A refusal for
    // another cause (a folder gone, a full disk) is none: the write says it.
    // Raises nothing.
    static PlanFileAccess judgePlanFile(const std::string& path);
    // The open plan's file as last judged: while it is refused, nothing
    // saves it behind the user's back.
    void setPlanFileAccess(const PlanFileAccess& access);
    const PlanFileAccess& planFileAccess() const;
    // The refusal of planFileAccess, 0 when the plan's file can be written.
    int planFileRefusal() const;
    // The open plan's file judged again for a save the user did not ask
    // for, unless a save met a refusal there: such a folder is not tried
    // again behind the user's back, since each try may leave a file in it
    // (one that lets files be added but not removed).
    void judgeForAutomaticSave();
    // After a save of the open plan failed: a write its own folder refused
    // (the file layer's last failure) makes the plan refused, metBySave.
    void noteFailedSave();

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

// DiaryBase: the plan as the folders below it see it: its entries, people and time types,
// its settings, and the requests they make of it.
#pragma once

#include "AppOmvariDiary/diary/base/recalcrequest.h"
#include "LibDatabase/db/database/ovdatabase.h"

#include <string>

namespace Omvari {

// Registered by this library: work of a person whom the scheduler does not book.
extern int OVErrC_NotScheduled;

class DiaryEntry;
class DiarySettings;
class OVDate;
class OVDateSlot;
class OVDuration;
class Resource;
class TimeType;

// The entries, the working time, the exchange formats and the recalculation
// manager live below the plan (Diary) but work on it; they hold a DiaryBase,
// which Diary implements, and never include the plan itself.  Each method is
// the Diary method of the same name; their contracts are stated there.
class DiaryBase : public OVDatabase
{
public:
    ~DiaryBase() override = default;

    // --- Creation and lookups ----------------------------------------------------
    virtual int createEntry(
        OVDBObject* parent, const std::string& memberTag, int specId, DiaryEntry** outEntry)
        = 0;
    virtual DiaryEntry* getEntry(int id) const = 0;
    virtual Resource* getResource(int id) const = 0;
    virtual TimeType* getTimeType(int id) const = 0;
    virtual DiaryEntry* getTopEntry(int index) const = 0;
    virtual int getTopEntryCount() const = 0;
    virtual Resource* findResource(const std::string& name) const = 0;
    virtual TimeType* findTimeType(const std::string& name) const = 0;
    virtual std::string getTimeTypeName(int id) const = 0;
    virtual DiarySettings& getSettings() const = 0;
    virtual OVDuration getAvailableTime(const OVDateSlot& slot, int resourceId) const = 0;

    // --- Recalculation -------------------------------------------------------------
    virtual void requestRecalculate(unsigned needs, RecalcRun run) = 0;
    virtual void setRecalcParent(DiaryBase* parent) = 0;
    virtual int recalculate() = 0;
    virtual int buildAvailability(const OVDate& start, const OVDate& end) = 0;
    virtual bool isCancelled() const = 0;

    // --- Work already under way (for the priorities) ---------------------------------
    virtual void addStartedDue(int resourceId, const OVDate& due) = 0;
    virtual bool isDueWithinStartedWork(int resourceId, const OVDate& due) const = 0;
    virtual void clearStartedDue() = 0;

protected:
    explicit DiaryBase(const std::string& appType)
        : OVDatabase(appType)
    {
    }
    DiaryBase(const DiaryBase& other) = default;
};

} // namespace Omvari

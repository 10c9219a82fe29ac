// DiaryActionParam: everything a named planner action needs besides its name.
#pragma once

#include "AppOmvariDiary/diary/entry/itemdatemove.h"
#include "LibGui/base/ovactionmgr.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVDate;
class OVDateSlot;
class OVDuration;
class OVIdList;
class OVPrompter;

// The selection an action works on, the selected command, the user, the
// calendar's day range, the texts a dialog or a script supplies, and the
// prompter the action asks through.  The record owns its prompter; a copy
// never shares it.
class DiaryActionParam : public OVActionParam
{
public:
    DiaryActionParam();
    DiaryActionParam(const OVIdList& selectedIds, const OVIdList& selectedCmds, int userId,
        const OVDateSlot& dayRange, OVPrompter* prompter);
    // The copy has no prompter.
    DiaryActionParam(const DiaryActionParam& other);
    // Copies everything but the prompter: the target keeps its own.
    DiaryActionParam& operator=(const DiaryActionParam& other);
    ~DiaryActionParam() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Sets the selection, the selected command, the user and the day range,
    // and takes the prompter (may be null), deleting the one held so far.
    void setContext(const OVIdList& selectedIds, const OVIdList& selectedCmds, int userId,
        const OVDateSlot& dayRange, OVPrompter* prompter);
    // Fills the members of one action from up to four texts; an action that
    // takes no texts changes nothing.
    void setFromAction(const std::string& action, const std::string& s1, const std::string& s2,
        const std::string& s3, const std::string& s4);

    const OVIdList& getSelectedId() const;
    OVIdList& editSelectedId();
    const OVIdList& getSelectedCmd() const;
    void setSelectedCmd(const OVIdList& selectedCmd);
    // The index of the selected command; -1 for none.
    int getSelectedCmdIndex() const;
    int getUserId() const;
    const std::string& getUserName() const;
    void setUserName(const std::string& name);
    const OVDateSlot& getDayRange() const;
    const std::string& getPostponeStart() const;
    const std::string& getPostponeEnd() const;
    // Where "Postpone" puts each date: as typed (the texts above, as setFromAction gives them),
    // or the dates or offsets a dialog holds as values, which setPostponeMoves gives.
    const ItemDateMove& getPostponeStartMove() const;
    const ItemDateMove& getPostponeEndMove() const;
    void setPostponeMoves(const ItemDateMove& start, const ItemDateMove& end);
    const std::string& getQuery() const;
    const std::string& getFileName() const;
    int getDepth() const;
    const std::vector<std::string>& getQueryParam() const;
    const std::string& getSearch() const;
    const OVDate& getDate() const;
    const OVDuration& getDuration() const;
    // Why the texts last given to "AddSession" or "ClearSession" name no session (a date that
    // names no day, a length that is none), for the action to refuse with; empty when they do.
    const std::string& getSessionRefusal() const;
    OVPrompter* getPrompter() const;
    // Whether the commands the action runs are part of completing their
    // task rather than the user's own request to run them: a No given to the
    // plan's commands before holds without asking again.
    bool isCompleting() const;
    void setCompleting(bool completing);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

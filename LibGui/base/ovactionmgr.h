// The interface through which windows ask about named actions and run them.
#pragma once

#include <iosfwd>
#include <string>

namespace Omvari {

class OVPrompter;

// The empty base of the records that carry an action's context; each
// manager casts the record back to its own type.
class OVActionParam
{
public:
    OVActionParam() = default;
    virtual ~OVActionParam();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
};

// Answers whether a named action can run now and runs it by name.  The base
// implements no action: it refuses every one and runs nothing.  A refusal
// is a reason for the user, never an error; a failed action is a status.
class OVActionMgr
{
public:
    OVActionMgr() = default;
    virtual ~OVActionMgr();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // True when the action can run now; otherwise reason is replaced by a
    // short sentence saying why.  selectedId 0 or more stands for the whole
    // selection, -1 keeps the record's.  The caller keeps the record.
    virtual bool isAvailable(
        const std::string& action, int selectedId, OVActionParam* param, std::string& reason);

    // Runs the action with the user reached through the prompter (borrowed
    // for the call, may be null); selectedId 0 or more is added to the
    // selection, and arguments the action does not need are empty.  A caller
    // that keeps its own unit of work open (a running script) names it in
    // outerTransaction and commits the action's changes itself.
    virtual int doNamedAction(OVPrompter* prompter, const std::string& outerTransaction,
        int selectedId, const std::string& action, const std::string& arg1, const std::string& arg2,
        const std::string& arg3, const std::string& arg4);
};

} // namespace Omvari

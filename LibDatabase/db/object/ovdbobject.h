// OVDBObject: base of every stored object (id, state, links, times, variables, scripts, edit
// steps).
#pragma once

#include "LibCore/base/ovinlinerecord.h"
#include "LibDatabase/db/object/ovlockable.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Omvari {

class OVDatabase;
class OVDBChangeNotice;
class OVDBScriptHost;
class OVDBContainerBase;
class OVDBScript;
class OVDBScriptCache;
class OVObjectSpec;
class OVDate;
class OVVariable;
class OVVariableSlot;
class OVVarSpec;
template <class T> class OVPtrArray;

// Old id to new id, for renumbering many objects at once.
using OVIdChanges = std::unordered_map<int, int>;

// An object belongs to its database (or, while it travels as a copy, to the
// object carrying it).  It owns its backup, variables, carried child copies
// and scripts; its parent, database and containers are only referred to.
// Live children are separate objects of the database, held in one of the
// parent's containers.  Every change stamps the object with the next
// process-wide change count.
class OVDBObject : public OVObject, public OVUpdateCounter, public OVLockable
{
public:
    // References one expansion follows at most, and values a trust text
    // takes at most: one bound, so that the trust text never covers less
    // than an expansion may read.
    static constexpr int MaxReferences = 10000;

    OVDBObject();
    OVDBObject(const OVDBObject& source);
    // Assignment is copyFrom, which reports failures.
    OVDBObject& operator=(const OVDBObject&) = delete;
    ~OVDBObject() override;

    static int create(OVObject** out, const OVObject* source);

    // --- Overridable operations ---------------------------------------------
    std::ostream& dump(std::ostream& os, int indent) const override;
    // The member lines under their one- and two-letter tags.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // Replaces oldId by newId in the parent and spec ids.
    virtual int changeId(int oldId, int newId);
    // Replaces every id that changes lists by its new id, all at once; a
    // class that refers to more ids overrides both.
    virtual int changeIds(const OVIdChanges& changes);
    virtual std::string getContainerTag() const;
    // Whether the database also creates the children the object spec asks for.
    virtual bool createsChildren() const;
    virtual std::string getDisplayName() const;
    // Asks the containers in registration order; null when none has one.
    virtual OVDBObject* findChildByMemberTag(const std::string& memberTag) const;
    virtual int countChildren(const std::string& memberTag) const;
    // Called by the database before it marks the object deleted.
    virtual int onRemove();
    // Called by the database once the object is linked and indexed.
    virtual int onAdd();
    virtual bool usesObjectSpec() const;
    // Named fields as text; the base knows none, so a field reads as a
    // reference to the variable of that tag.
    virtual std::string getFieldText(const std::string& tag, const std::string& assoc) const;
    // name is tag or tag:assoc.
    virtual std::string getFieldTextByName(const std::string& name) const;
    virtual int setFieldText(
        const std::string& tag, const std::string& assoc, const std::string& value);
    virtual int setFieldTextByName(const std::string& name, const std::string& value);
    // Whether tag names a field of the object; the base knows none.
    virtual bool namesField(const std::string& tag) const;
    // Writes a value that checkFieldText took already, without asking the
    // field again; the base asks setFieldText.  Only a writer that checked
    // the value itself may call it.
    virtual int setCheckedFieldText(
        const std::string& tag, const std::string& assoc, const std::string& value);
    virtual bool isFieldReadOnly(const std::string& tag) const;
    // True when value is acceptable; otherwise errorText says why.
    virtual bool checkFieldValue(const std::string& tag, const std::string& assoc,
        const std::string& value, std::string& errorText) const;
    virtual void setTriggerUpdateVars();
    // Records this object's change count as the database's last structure change.
    virtual void markStructureChanged();
    virtual bool usesTriggers() const;

    // --- Copy and reset ------------------------------------------------------
    // Everything stored and the links, not the backup, containers, lock or
    // new-object flag; always stamps the object as changed.
    int copyFrom(const OVDBObject& source);
    void clear();

    // --- Identity and links (set by the database) ----------------------------
    int getId() const;
    int getParentId() const;
    int getSpecId() const;
    const std::string& getMemberTag() const;
    OVDBObject* getParent() const;
    OVDatabase* getDatabase() const;
    // The same database as scripts and queries see it; null when there is none.
    OVDBScriptHost* getScriptHost() const;
    // 'D', 'E' or 'L' as stored; every other letter reads as 'N'.
    char getState() const;
    void setState(char state);
    bool isNew() const;
    const OVDate& getCreateTime() const;
    const OVDate& getModifyTime() const;
    // Set when the object was just read from its stored form.
    bool isObjectSerialised() const;
    void setId(int newId, const OVDate& createTime);
    // database: where the object reports its changes (null: nowhere).
    void setParent(OVDBObject* parent, const std::string& containerTag,
        const std::string& memberTag, OVDBChangeNotice* database);
    // Re-links the pointers after loading without stamping the object.
    void attach(OVDBObject* parent, OVDBChangeNotice* database);
    // Points the parent and database links elsewhere (either may be null);
    // the stored parent id stays.
    void setLinks(OVDBObject* parent, OVDBChangeNotice* database);
    // Modification time now and a new change count; every change calls it.
    void markModified();
    // Back to the modification time and change count it had before a change
    // that was taken back whole, as if that change had never been made.
    void restoreModified(const OVDate& modifyTime, int count);
    // The order in which the database entered the object into its table:
    // changed objects are written in table order.  Not copied or stored.
    int getEntryOrder() const;
    void setEntryOrder(int order);

    // --- Containers and carried child copies ---------------------------------
    // The owner's constructors register each container member.
    void addContainer(OVDBContainerBase* container);
    OVDBContainerBase* getContainer(const std::string& tag) const;
    int clearContainers();
    // out must be empty: it is made non-owning and filled in container order.
    int getChildren(const std::string& memberTag, OVPtrArray<OVDBObject>& out) const;
    // Takes ownership; puts the copy first.
    int insertChildCopy(OVDBObject* copy);
    // The first child copy, now owned by the caller; null when there is none.
    OVDBObject* takeChildCopy();

    // --- Variables and scripts -----------------------------------------------
    // A field variable of an object read from its stored form, which only
    // ever holds its field's text, is not made until asked for: the getters
    // returning a variable make it (and keep it).  Walks over many objects
    // use the readers that follow, which make none.
    int getVariableCount(bool includeParents = false) const;
    OVVariable* getVariable(int index, bool includeParents = false) const;
    OVVariable* findVariable(const std::string& tag, bool includeParents = false) const;
    // The own variable at index when it is made (or must be made, its
    // definition having changed); null for one not made, which is
    // initialised and whose value is the field text of its tag.
    OVVariable* madeVariable(int index) const;
    // Whether an update of the variables computes anything: some own variable
    // is made or must be made.  False when every place only mirrors its field.
    bool computesVariables() const;
    // The tag and value of the own variable at index (0 <= index < count).
    const std::string& getVariableTag(int index) const;
    std::string getVariableValue(int index) const;
    // The type of the own variable's value (OVVarSpec::TypeDate, ...), making none.
    int getVariableConstraint(int index) const;
    // The own variable's index, or -1.
    int findVariableIndex(const std::string& tag) const;
    // A count that moves on whenever an object marked on a chain changes its
    // variables or its parent, or goes: what a resolution of references
    // found above an object holds while the count stays.
    static unsigned long long chainLayout();
    // A resolution of references went past this object.
    void markOnChain() const;
    // Takes ownership; returns the variable.
    OVVariable* addVariable(OVVariable* variable);
    // Whether an update of the variables changes none of them: each is a
    // fixed value or its field's mirror.
    bool updateKeepsVariables() const;
    // Whether setting the own variable of name (setCheckedVariable) and the
    // update that follows change nothing else of the object: name is none of
    // its fields, and the update keeps the variables.  Then the variable's
    // place alone takes such a set back.
    bool setsVariableAlone(const std::string& name) const;
    // A copy of the own variable's place at index (0 <= index < count).
    OVVariableSlot variablePlace(int index) const;
    // The own variable of name takes back place, which stood at index; with
    // no place (the object had no such variable), the one a set added goes.
    void putVariablePlace(const std::string& name, int index, const OVVariableSlot* place);
    // Takes ownership.
    int addScript(OVDBScript* script);
    int getScriptCount() const;
    // Deletes every script.
    int clearScripts();
    OVDBScript* getScript(int index) const;

    // --- Variable values, expansion and script lookup -----------------------
    // (ovdbobject_variables.cpp; what comes from the object spec, which
    // builds above the objects, in spec/ovdbobject_specs.cpp)
    // Deletes the own variable at index when there is one; marks the
    // variables for updating in any case.
    int removeVariable(int index);
    // Fixes the value of the variable found by tag (or of a new own one),
    // writes the field of that tag and stamps the object.  A date is kept year
    // first (OVVarSpec::storedValueText); a text that is the value held, or
    // the held value as shown, keeps the value as it is.  A value the
    // variable holds fixed already, with a field it leaves as it was, changes
    // nothing and stamps nothing.  A value the field check refuses changes
    // nothing either, and raises a user error whose text is checkFieldText's
    // reason.  OVErrC_ok, or that error's status.
    int setVariable(const std::string& tag, const std::string& value, bool includeParents = false);
    // setVariable for a value that checkFieldText (or, for an object still
    // to be made, the same check by its spec) took already: it is written
    // without being checked again.  stored, when given, is the other form in
    // which that check gave the value, so a date is not read again either.
    // Every other writer uses setVariable.
    int setCheckedVariable(const std::string& tag, const std::string& value,
        bool includeParents = false, const std::string* stored = nullptr);
    bool isVariableDerived(const std::string& tag) const;
    // The variable's text ("$<tag>" when there is none); with advanceAuto an
    // auto counter hands out its number and moves on.
    std::string getVariableText(const std::string& tag, bool includeParents, bool advanceAuto);
    // Stops at the first own variable whose value the field check refuses.
    bool validateVariables(std::string& errorText) const;
    // name is tag or tag:assoc.
    bool checkFieldText(
        const std::string& name, const std::string& value, std::string& errorText) const;
    // The same check; when its variable keeps a value it takes in another
    // form (OVVarSpec::storedValueText: a date), stored gets that form from
    // the same read, else stored is left empty.
    bool checkFieldText(const std::string& name, const std::string& value, std::string& errorText,
        std::string& stored) const;
    // The variables follow spec, are brought up to date, and spec's id
    // becomes the object's spec id.
    virtual int applyObjectSpec(const OVObjectSpec& spec);
    // Brings the variables up to date (dependencies first) and clears the update mark.
    int updateVariables();
    // Every fixed system value takes its field's text again.  The text it
    // holds was written as dates were written then: after the date format or
    // the clock changed, a form showing it would read it back as another day.
    void refreshSysValueTexts();
    int computeVariable(OVVariable* variable);
    // Expands references, then (when all resolved) "$=(" expressions, in
    // place; OVErrC_okFinished or OVErrC_okNotFinished.  cache may be null.
    int evaluateVariable(std::string& text, bool advanceAuto, OVDBScriptCache* cache);
    // Expands references only: "$=(" parts stay as written, references in
    // them included, so that nothing runs; the same status.
    int expandReferences(std::string& text, bool advanceAuto);
    // The text as evaluateVariable would make it, its "$=(" parts not yet
    // evaluated but holding the values they would read: what the text would
    // run, told before anything of it runs.
    std::string expandUnevaluated(const std::string& text);
    // References looked at by every expansion of the process.
    static long long expansionStepCount();
    // Deletes the script at index when there is one.
    int removeScript(int index);
    // findScriptInHierarchy.
    OVDBScript* findScript(const std::string& name) const;
    // The first script of that name: own, the object spec's, the database's, the
    // database spec's.
    OVDBScript* findScriptInHierarchy(const std::string& name) const;
    // Appends what of this object runs as a program, or decides what runs
    // (its scripts, its spec, and with expressions the values they read; a kind with
    // more adds them), as trust fields; what a plan is trusted for.
    virtual void appendScriptBearingText(std::string& out) const;
    // Appends one field of a trust text: its kind, its length, its bytes.
    // Each field thus ends where its length says, so that no two different
    // sequences of fields give the same text, however their bytes fall.
    static void appendTrustField(std::string& out, char kind, const std::string& text);
    // Appends, as trust fields, the stored values that the references of
    // text reach from this object, on it or its parents, and those that
    // their values reach in turn.  A derived value counts as its field: the
    // plan's own expressions compute it from the rest.  Past MaxReferences
    // values the text matches no other (an expansion may follow that many
    // references, and a walk that stopped short would vouch for values it
    // never read).
    void appendReachableValues(std::string& out, const std::string& text) const;

    // --- Edit steps (called by the database's edit cycle) --------------------
    // Locks for lockId and keeps a backup copy.
    int beginEdit(int lockId, bool isNew);
    // Drops the backup, fixes prompt variables and unlocks: settleEdit, then
    // releaseEdit.
    int endEdit();
    // Makes the edit's result what the object holds and what a write records
    // (prompt variables fixed, the change counted), while the lock and the
    // backup stay: the edit can still be cancelled, or ended again once its
    // step is written.
    int settleEdit();
    // Drops the backup and unlocks: the edit is over.
    int releaseEdit();
    // Restores the object from its backup and unlocks; the id stays and the
    // modification time is the backup's.
    int cancelEdit();
    // Keeps the stored form the object has as its edit begins, for isAsBegun.
    // The database's edit cycle asks for it; a removal does not.
    void keepBegunForm();
    // Whether, inside an edit, the object's stored form is the one kept as
    // it began, the modification time aside: the edit changed nothing.
    // False when none was kept.
    bool isAsBegun();
    // Ends an edit that changed nothing: as endEdit, and the object keeps the
    // modification time and change count it had before the edit.  The object
    // is not read back from its stored form, which may not hold every byte.
    int endUnchangedEdit();

    // The hook through which the database signals object events; runs nothing.
    int runTrigger(const std::string& eventName);

private:
    // Both end steps need the lock and the backup.
    int checkEditing() const;
    // Inside an edit: the stored form with the modification time of before
    // the edit into out; false when it cannot be written.
    bool writeFormBeforeEdit(std::string& out);
    // A new change count and the database told, the modification time kept.
    void countChange();
    static std::string variableRecord(
        const std::string& tag, bool initialised, const std::string& value);
    // An own variable of spec that mirrors its field, not made.
    void addImplicitVariable(const OVVarSpec& varSpec);
    // The object, without variables, takes slots as its list of variables.
    void shareImplicitVariables(const std::shared_ptr<const std::vector<OVVariableSlot>>& slots);
    // The own variable at index follows varSpec's definition record.
    void attachVariable(int index, const OVVarSpec& varSpec);
    int applyVariableRecord(const std::string& record);
    int copyChildCopies(const OVDBObject& source);
    // Variable upkeep (ovdbobject_variables.cpp).
    void clearObjectSerialised();
    // Room for count more variables unless the object holds as many: a
    // spec's variables are added at once.
    void reserveVariables(int count);
    void setAppliedSpecId(int specId);
    void clearTriggerUpdateVars();
    int refreshOrResetVariables();
    int computeVariablesInSweeps();
    int writeBackSysValues();
    // updateVariables for an object that runs what plan may run while it is
    // not in a plan of its own: its spec's plan, given while a spec is applied.
    int updateVariablesForPlan(OVDBScriptHost* plan);

    struct Impl;
    // Every stored object holds one, for its whole life: kept in the
    // object's own block.
    OVInlineRecord<Impl, 104> impl;
};

} // namespace Omvari

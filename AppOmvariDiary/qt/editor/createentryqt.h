// CreateEntryQt: where new or pasted entries go and of which type, then the creation or the paste.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

class Diary;
class DiaryQtData;
class OVDBClipboard;
class OVDBObject;
class OVSlotQt;
class OVTreeWidgetQt;
template <class T> class OVPtrArray;

// Two stages of choice: the place (the plan's top level or a bookmarked
// entry; only when no parent is given) and the type (the spec and child
// array the parent may hold).  A stage with one choice is taken without
// showing anything, a stage without choice ends the run quietly, and the
// dialog opens only when the user has to choose; a click on a row chooses.
//
// A paste and the removals of spent time and plans that the user accepts
// for the pasted copies are one undo step, "Paste objects".
class CreateEntryQt : public OVDialogQt
{
    Q_OBJECT

public:
    // What the dialog does once place and type are known.
    enum Mode {
        CreateMode = 0, // a new entry, opened in the editor as a new entry
        PasteMode = 1, // the clipboard's objects under the parent
        PasteAsMode = 2 // the same as the chosen type, then opened for editing
    };

    // None of plan, window data and clipboard is owned.  placeType is the
    // entry-type letter that the offered places must be able to hold, or -1.
    CreateEntryQt(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard, int mode,
        int placeType, QWidget* parent = nullptr);
    ~CreateEntryQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // The three ways in.  parentId: an entry, the plan's own id for the top
    // level, or -1 to let the user pick the place.  Each answers
    // OVErrC_okCancel when there was nothing to choose and OVErrC_okFinished
    // when single choices did the work at once; the dialog was not shown
    // then and result is not called.  Otherwise result (when it names a
    // receiver) gets finished_closing(int): OVErrC_okCancel when the user
    // closed the dialog, an opened editor's result, or OVErrC_ok after a
    // paste.  runCreate answers the modal run's status, the paste runs
    // OVErrC_ok once the dialog has closed; failures are answered traced.
    static int runCreate(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard,
        int entryType, int parentId, const OVSlotQt& result, QWidget* parent);
    static int runPaste(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard,
        int parentId, QWidget* parent);
    static int runPasteAndEdit(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard,
        int parentId, const OVSlotQt& result, QWidget* parent);

    // Stores the place and the type (either may be empty) and goes as far as
    // they allow: OVErrC_ok while the user has to choose, OVErrC_okCancel
    // when there is no choice, OVErrC_okFinished once the work is done.
    // parent is the parent of the questions and editors that the work opens.
    int setTarget(int parentId, const std::string& spec, const std::string& child, QWidget* parent);
    // Fills the list of the current stage.
    int load() override;
    // After a paste of copied objects: offers once each to remove the spent
    // time and the plans of the pasted entries.
    int cleanPasted(const OVPtrArray<OVDBObject>& pasted, bool wereCopied);

    // 0 while the place is chosen, 1 while the type is chosen.
    int stage() const;
    int parentId() const;
    OVTreeWidgetQt* createList() const;

public slots:
    void list_selected();
    // An editor opened here has closed: raise the caller's window, close with its result.
    void edit_completed(int result);
    void close_pressed();

private:
    void buildForm();
    int advance(QWidget* parent);
    int doWork(QWidget* parent);
    int createAndEdit(QWidget* parent);
    int pasteAndClean(const std::string& spec, OVPtrArray<OVDBObject>& pasted, bool commit);
    int editPasted(const OVPtrArray<OVDBObject>& pasted, QWidget* parent);
    // A paste left to its editors, as one of them answered: taken back whole
    // after any answer but Ok, committed once the last has answered Ok.
    int settlePaste(int result);
    int openEditor(int entryId, bool ownStep, QWidget* parent);
    void loadPlaces();
    void loadTargets();
    std::vector<std::pair<std::string, std::string>> targetsOf(int objectId) const;
    void selectFirstRow();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

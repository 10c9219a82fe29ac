// The create-entry dialog: the place and type stages, then creating, pasting or pasting as a type.
#include "AppOmvariDiary/qt/editor/createentryqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdbclipboard.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace Omvari {

namespace {

// The pasted copies and the removals the user accepts for them are committed together.
const char* const pasteCaption = "Paste objects";
const char* const plansTitle = "Object Plans";
const char* const placePrompt = "Select where to put the new entry.";
const char* const typePrompt = "Select the type of entry to create.";
const char* const editorResultSlot = "1edit_completed( int )";
constexpr int placeRowHeight = 30;

using Target = std::pair<std::string, std::string>; // (spec name, member tag)

// The spec name when every target shares this one's member tag, the member
// tag when no other target has it, else both.
std::string targetLabel(const std::vector<Target>& targets, size_t index)
{
    const std::string& tag = targets[index].second;
    size_t sharing = 0;
    for (const Target& other : targets) {
        if (other.second == tag)
            ++sharing;
    }
    if (sharing == targets.size())
        return targets[index].first;
    if (sharing == 1)
        return tag;
    return tag + " (" + targets[index].first + ")";
}

struct Row
{
    int id;
    std::string text;
    QIcon icon;
};

} // namespace

struct CreateEntryQt::Impl
{
    Diary* m_diary = nullptr; // the plan; not owned
    DiaryQtData* m_windowData = nullptr; // icons and the current user; not owned
    OVDBClipboard* m_dbClipboard = nullptr; // what a paste takes; not owned
    int m_stage = 0; // 0 place, 1 type
    int m_runMode = CreateMode;
    int m_placeType = -1; // entry-type letter the offered places must hold, or -1
    int m_parent = -1; // object id the entries go under; -1 while unknown
    std::vector<Target> m_targets; // the type stage's rows, by index
    std::string m_spec; // chosen spec name
    std::string m_child; // chosen member tag of the parent's child array
    bool m_selectFirst = true; // the next load selects the first row
    bool m_pasteUncommitted = false; // a paste waits for its editors' Ok to be committed
    int m_editorsLeft = 0; // editors of that paste still to answer
    std::unique_ptr<OVUpdatePauseQt> m_pastePause; // holds the saves while the paste waits
    bool m_cutHeld = false; // the clipboard held cut objects before that paste
    OVTreeWidgetQt* createList = nullptr;
};

CreateEntryQt::CreateEntryQt(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard,
    int mode, int placeType, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_windowData = windowData;
    impl->m_dbClipboard = clipboard;
    impl->m_runMode = mode;
    impl->m_placeType = placeType;
    buildForm();
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addCloseButton(this, &CreateEntryQt::close_pressed, "Close this dialog", true);
    bar->addHelpButton(
        this, "", "This dialog lets you select the type of entry you are going to create.");
    connect(impl->createList, &OVTreeWidgetQt::idSelected, this, &CreateEntryQt::list_selected);
    finishSetup();
}

CreateEntryQt::~CreateEntryQt() = default;

void CreateEntryQt::buildForm()
{
    if (objectName().isEmpty())
        setObjectName("CreateEntryQt");
    setWindowTitle("Create Entry");
    setWindowIcon(QIcon(":/LibGui/images/32/Add.png"));
    resize(400, 391);
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout");

    OVTreeWidgetQt* list = impl->createList = new OVTreeWidgetQt(this);
    list->setObjectName("createList");
    list->setToolTip("The list of entry types you could create.");
    list->setColumnCount(1);
    list->setRootIsDecorated(false);
    list->setExpandsOnDoubleClick(false);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list->setHeaderHidden(true);
    shell.column->addWidget(list, 1);

    shell.addBottomBar();
    QMetaObject::connectSlotsByName(this);
}

std::ostream& CreateEntryQt::dump(std::ostream& os, int indent) const
{
    OVDump d("CreateEntryQt", os, indent);
    d.add("m_parent", impl->m_parent);
    d.add("m_spec", impl->m_spec);
    d.add("m_child", impl->m_child);
    d.base<OVDialogQt>(*this);
    return os;
}

// ---------------------------------------------------------------------------
// The ways in

namespace {

// Creates the dialog and goes as far as the given parent allows; the dialog
// is shown only when the user has to choose, and dropped otherwise.
int runDialog(
    std::unique_ptr<CreateEntryQt> dialog, int parentId, const OVSlotQt* result, QWidget* parent)
{
    const int status = dialog->setTarget(parentId, std::string(), std::string(), parent);
    if (isError(status))
        return OV_TRACE();
    if (status == OVErrC_okCancel || status == OVErrC_okFinished)
        return status;
    if (result)
        OV_CHECK(result->connect(dialog.get(), SIGNAL(finished_closing(int))));
    const int shown = showDialog(dialog.release());
    if (isError(shown))
        return OV_TRACE();
    return shown;
}

// A paste run answers OVErrC_ok once its dialog has closed, whatever it closed with.
int pasteRunStatus(int status)
{
    if (isError(status) || status == OVErrC_okCancel || status == OVErrC_okFinished)
        return status;
    return OVErrC_ok;
}

} // namespace

int CreateEntryQt::runCreate(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard,
    int entryType, int parentId, const OVSlotQt& result, QWidget* parent)
{
    return runDialog(std::make_unique<CreateEntryQt>(
                         diary, windowData, clipboard, CreateMode, entryType, parent),
        parentId, &result, parent);
}

int CreateEntryQt::runPaste(
    Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard, int parentId, QWidget* parent)
{
    return pasteRunStatus(runDialog(
        std::make_unique<CreateEntryQt>(diary, windowData, clipboard, PasteMode, -1, parent),
        parentId, nullptr, parent));
}

int CreateEntryQt::runPasteAndEdit(Diary* diary, DiaryQtData* windowData, OVDBClipboard* clipboard,
    int parentId, const OVSlotQt& result, QWidget* parent)
{
    return pasteRunStatus(runDialog(
        std::make_unique<CreateEntryQt>(diary, windowData, clipboard, PasteAsMode, -1, parent),
        parentId, &result, parent));
}

// ---------------------------------------------------------------------------
// Advancing

int CreateEntryQt::setTarget(
    int parentId, const std::string& spec, const std::string& child, QWidget* parent)
{
    impl->m_parent = parentId;
    impl->m_spec = spec;
    impl->m_child = child;
    const int status = advance(parent);
    if (isError(status))
        return OV_TRACE();
    return status;
}

int CreateEntryQt::advance(QWidget* parent)
{
    Impl& m = *impl;
    if (m.m_parent < 0) {
        m.m_stage = 0;
        const std::vector<int> places = m.m_diary->getBookmarks(m.m_placeType, true);
        if (places.empty()) {
            m.m_parent = -1;
            return OVErrC_okCancel;
        }
        if (places.size() == 1)
            return setTarget(places.front(), std::string(), std::string(), parent);
        return OVErrC_ok;
    }
    if (m.m_spec.empty() || m.m_child.empty()) {
        m.m_stage = 1;
        if (!m.m_diary->getObject(m.m_parent))
            return OVErrC_ok;
        const std::vector<Target> targets = targetsOf(m.m_parent);
        if (targets.empty()) {
            m.m_spec.clear();
            return OVErrC_okCancel;
        }
        if (targets.size() == 1)
            return setTarget(m.m_parent, targets.front().first, targets.front().second, parent);
        return OVErrC_ok;
    }
    return doWork(parent);
}

std::vector<Target> CreateEntryQt::targetsOf(int objectId) const
{
    const OVDBObject* object = impl->m_diary->getObject(objectId);
    if (!object)
        return {};
    if (impl->m_runMode == PasteMode)
        return impl->m_dbClipboard ? impl->m_dbClipboard->getPasteTargets(object)
                                   : std::vector<Target>();
    return getCreatableChildren(impl->m_diary, object);
}

int CreateEntryQt::doWork(QWidget* parent)
{
    switch (impl->m_runMode) {
    case CreateMode:
        OV_CHECK(createAndEdit(parent));
        break;
    case PasteMode: {
        OVPtrArray<OVDBObject> pasted(false);
        OV_CHECK(pasteAndClean(std::string(), pasted, true));
        edit_completed(OVErrC_ok);
        break;
    }
    default: {
        OVPtrArray<OVDBObject> pasted(false);
        // The copies go to their editors uncommitted, as a new entry does:
        // their Ok commits them with the edits as one step, and a Cancel
        // takes back the whole paste (see settlePaste).  Until then no save
        // may write them, as none writes what an open editor holds.
        impl->m_pastePause = std::make_unique<OVUpdatePauseQt>(impl->m_diary);
        impl->m_pasteUncommitted = true;
        impl->m_cutHeld = impl->m_dbClipboard && impl->m_dbClipboard->getNotifyOverwrite();
        impl->m_diary->beginAdditions(impl->m_diary->getObject(impl->m_parent));
        OV_CHECK(pasteAndClean(impl->m_spec, pasted, false));
        OV_CHECK(editPasted(pasted, parent));
        break;
    }
    }
    return OVErrC_okFinished;
}

int CreateEntryQt::createAndEdit(QWidget* parent)
{
    Impl& m = *impl;
    const OVObjectSpec* spec = m.m_diary->findObjectSpec(m.m_spec);
    if (!spec)
        return OVErrC_ok;
    OVDBObject* created = nullptr;
    // The new entry is committed by the editor's save, its first change.
    OV_CHECK(m.m_diary->createObject(
        m.m_diary->getEntry(m.m_parent), m.m_child, spec->getId(), &created));
    if (!dynamic_cast<DiaryEntry*>(created))
        return OVErrC_ok;
    OV_CHECK(openEditor(created->getId(), true, parent));
    return OVErrC_ok;
}

// The paste leaves its commit to this step, so that one undo takes back the
// copies together with the spent time and plans removed from them; without
// commit, the editor that follows commits or takes back the whole paste.
int CreateEntryQt::pasteAndClean(
    const std::string& spec, OVPtrArray<OVDBObject>& pasted, bool commit)
{
    Impl& m = *impl;
    if (!m.m_dbClipboard)
        return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", "No clipboard to paste from.");
    // The top level is the plan's own object.
    OVDBObject* target = m.m_diary->getObject(m.m_parent);
    if (spec.empty())
        OV_CHECK(m.m_dbClipboard->paste(target, pasted, m.m_child, pasteCaption));
    else
        OV_CHECK(m.m_dbClipboard->pasteAs(target, pasted, m.m_child, spec, pasteCaption));
    OV_CHECK(cleanPasted(pasted, m.m_dbClipboard->getWereCopied()));
    if (commit)
        OV_CHECK(m.m_diary->commitTransaction(pasteCaption));
    return OVErrC_ok;
}

int CreateEntryQt::editPasted(const OVPtrArray<OVDBObject>& pasted, QWidget* parent)
{
    Impl& m = *impl;
    const bool alone = pasted.count() == 1;
    const bool edit = alone
        || (pasted.count() > 1
            && askQuestion(
                   "Paste As", "Do you want to edit the new records?", msgBoxYes, msgBoxNo, parent)
                == msgBoxYes);
    if (!edit) {
        OV_CHECK(settlePaste(OVErrC_ok));
        edit_completed(OVErrC_ok);
        return OVErrC_ok;
    }
    // One after the other, until one of them takes the paste back.
    m.m_editorsLeft = pasted.count();
    for (int i = 0; i < pasted.count() && m.m_pasteUncommitted; ++i)
        OV_CHECK(openEditor(pasted[i]->getId(), alone, parent));
    return OVErrC_ok;
}

// An editor of its own owns its step, as a new entry: its Ok commits it, its
// Cancel removes it.  One of several leaves both to the paste (settlePaste):
// it edits the copy as it stands, and its Cancel only restores it.
int CreateEntryQt::openEditor(int entryId, bool ownStep, QWidget* parent)
{
    OV_CHECK(DiaryEntryQt::editEntry(impl->m_diary, impl->m_windowData, entryId, -1, ownStep,
        OVSlotQt(this, editorResultSlot), parent, ownStep));
    return OVErrC_ok;
}

int CreateEntryQt::cleanPasted(const OVPtrArray<OVDBObject>& pasted, bool wereCopied)
{
    // Cut objects move with their data; only copies are offered a clean start.
    if (!wereCopied)
        return OVErrC_ok;
    OVDateSlot always;
    always.setInfinite();
    bool spentAsked = false;
    bool clearSpent = false;
    bool plansAsked = false;
    bool clearPlans = false;
    for (int i = 0; i < pasted.count(); ++i) {
        DiaryEntry* entry = impl->m_diary->getEntry(pasted[i]->getId());
        if (!entry)
            continue;
        if (entry->sumTimeSpent(always, -1).getTotalSeconds() > 0) {
            if (!spentAsked) {
                spentAsked = true;
                clearSpent = askQuestion(plansTitle,
                                 "Do you want to remove the spent time for the object you are "
                                 "pasting?",
                                 msgBoxYes, msgBoxNo, this)
                    == msgBoxYes;
            }
            if (clearSpent)
                entry->clearSpentSessions();
        }
        EntryPlan* plan = entry->getPlan();
        if (plan && plan->hasPlans()) {
            if (!plansAsked) {
                plansAsked = true;
                clearPlans = askQuestion(plansTitle,
                                 "Do you want to remove the plans for the object you are pasting?",
                                 msgBoxYes, msgBoxNo, this)
                    == msgBoxYes;
            }
            if (clearPlans)
                OV_CHECK(plan->clearPlans(OVDateSlot()));
        }
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// The lists

int CreateEntryQt::load()
{
    OVTreeWidgetQt* list = impl->createList;
    list->setHeaderLabel(impl->m_stage == 0 ? placePrompt : typePrompt);
    list->setHeaderHidden(false);
    OV_CHECK(list->beginFill());
    if (impl->m_stage == 0)
        loadPlaces();
    else
        loadTargets();
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

namespace {

// Sorted by text; rowHeight 0 keeps the list's own height.
void addRows(OVTreeWidgetQt& list, std::vector<Row>& rows, int rowHeight)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return QString::fromStdString(a.text) < QString::fromStdString(b.text);
    });
    for (const Row& row : rows) {
        QTreeWidgetItem* item = list.addItem(row.id, -1, row.text);
        item->setIcon(0, row.icon);
        if (rowHeight > 0)
            item->setSizeHint(0, QSize(item->sizeHint(0).width(), rowHeight));
    }
}

} // namespace

void CreateEntryQt::loadPlaces()
{
    Impl& m = *impl;
    std::vector<Row> rows;
    for (int id : m.m_diary->getBookmarks(m.m_placeType, true)) {
        if (id == m.m_diary->getId()) {
            const QIcon icon = m.m_windowData
                ? QIcon(QString::fromStdString(m.m_windowData->appImagePath()))
                : QIcon();
            rows.push_back({ id, "Top Level Item", icon });
            continue;
        }
        const DiaryEntry* entry = m.m_diary->getEntry(id);
        if (!entry)
            continue;
        const QIcon icon = m.m_windowData
            ? m.m_windowData->getEntryIcon(*entry,
                DiaryQtData::IconOfCalcType | DiaryQtData::IconPlain, m.m_windowData->getUser())
            : QIcon();
        rows.push_back({ id, entry->getProps()->getTitle(), icon });
    }
    addRows(*m.createList, rows, placeRowHeight);
    selectFirstRow();
}

void CreateEntryQt::loadTargets()
{
    Impl& m = *impl;
    m.m_targets = targetsOf(m.m_parent);
    std::vector<Row> rows;
    for (size_t i = 0; i < m.m_targets.size(); ++i)
        rows.push_back({ static_cast<int>(i), targetLabel(m.m_targets, i), QIcon() });
    addRows(*m.createList, rows, 0);
    selectFirstRow();
}

void CreateEntryQt::selectFirstRow()
{
    if (!impl->m_selectFirst)
        return;
    impl->m_selectFirst = false;
    OVTreeWidgetQt* list = impl->createList;
    if (list->topLevelItemCount() == 0)
        return;
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(0));
    list->updateSelection();
}

// ---------------------------------------------------------------------------
// Slots

void CreateEntryQt::list_selected()
{
    OV_SLOT({
        Impl& m = *impl;
        const OVIdList& selected = m.createList->m_selected;
        if (selected.count() == 0)
            return OVErrC_ok;
        const int id = selected.getId(0);
        if (m.m_stage == 0) {
            OV_CHECK(setTarget(id, std::string(), std::string(), this));
            m.m_selectFirst = true;
        } else if (id >= 0 && id < static_cast<int>(m.m_targets.size())) {
            const Target target = m.m_targets[static_cast<size_t>(id)];
            OV_CHECK(setTarget(m.m_parent, target.first, target.second, this));
        }
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void CreateEntryQt::edit_completed(int result)
{
    if (QWidget* caller = parentWidget())
        caller->window()->raise();
    OV_SLOT({
        // A commit the disk refused leaves the paste to the plan as a step that waits for room,
        // which its error says: the dialog is done with it all the same.
        const int settled = settlePaste(result);
        if (impl->m_pasteUncommitted)
            return settled;
        const int closed = closeDialog(result, false);
        OV_CHECK(settled);
        return closed;
    });
}

// A paste is more than its copies: what the plan calculates from the copies
// changes other entries too.  None of it is a step the user made, so a paste
// that an editor did not accept goes with all it changed, with no step of its
// own and nothing left to save; what others changed meanwhile (a running
// session, changes not yet committed) stays.  Accepted by the last editor, it
// is one step with their edits.
int CreateEntryQt::settlePaste(int result)
{
    Impl& m = *impl;
    if (!m.m_pasteUncommitted || (result == OVErrC_ok && --m.m_editorsLeft > 0))
        return OVErrC_ok;
    m.m_pasteUncommitted = false;
    // The saves held meanwhile may run once the paste is settled.
    const std::unique_ptr<OVUpdatePauseQt> pause = std::move(m.m_pastePause);
    if (result != OVErrC_ok) {
        OV_CHECK(m.m_diary->takeBackAdditions());
        m.m_diary->requestPromptRecalculate();
        // Cut objects the paste did not bring back exist nowhere else again.
        if (m.m_dbClipboard)
            m.m_dbClipboard->setNotifyOverwrite(m.m_cutHeld);
    } else if (m.m_diary->hasUncommittedChanges())
        OV_CHECK(m.m_diary->commitTransaction(pasteCaption));
    return OVErrC_ok;
}

void CreateEntryQt::close_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

int CreateEntryQt::stage() const
{
    return impl->m_stage;
}

int CreateEntryQt::parentId() const
{
    return impl->m_parent;
}

OVTreeWidgetQt* CreateEntryQt::createList() const
{
    return impl->createList;
}

} // namespace Omvari

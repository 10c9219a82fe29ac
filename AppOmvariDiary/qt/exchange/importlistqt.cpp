// The import list dialog, and the run of a template by its name.
#include "AppOmvariDiary/qt/exchange/importlistqt.h"

#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/exchange/importtasksqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCursor>
#include <QFrame>
#include <QIcon>
#include <QVBoxLayout>

namespace Omvari {

// Shows a plan's import templates in a one-column tree and lets the user add, edit, delete or run
// them; a named template can also be run without the dialog. The tree's ids are places in the
// plan's template list, so selectedIndex() leads straight from a selected row to its template.
// After a change the slots call load() to rebuild the rows, since a deletion shifts those places.
// Both ways of running a template meet in importWith(). Slot bodies return a status code inside
// OV_SLOT, as the slots themselves return nothing.
struct ImportListQt::Impl
{
    Diary* plan = nullptr; // not owned; its template list is shown
    OVTreeWidgetQt* importList = nullptr;

    // Null when there is no plan, so callers test the result: load() shows an empty list, while
    // deleting and importing do nothing.
    DiaryImport* templates() const { return plan ? plan->getDiaryImport() : nullptr; }
};

ImportListQt::ImportListQt(Diary* plan, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->plan = plan;
    setObjectName("ImportListQt");
    resize(447, 392);
    setWindowIcon(QIcon(":/LibGui/images/32/Import.png"));
    setWindowTitle("Import Entries");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout_2");
    auto* frame = shell.addMainFrame();
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName("verticalLayout");
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    impl->importList = new OVTreeWidgetQt(frame);
    impl->importList->setObjectName("importList");
    impl->importList->setColumnCount(1);
    impl->importList->headerItem()->setText(0, "Import Entries");
    impl->importList->setHeaderHidden(true);
    impl->importList->setToolTip("The list of different types of imports saved.");
    inner->addWidget(impl->importList);
    OVButtonBoxQt* bar = shell.addBottomBar();

    bar->setTouchBox(shell.touchBar);
    bar->addCloseButton(
        this, [this] { OV_SLOT({ return closeDialog(OVErrC_ok, false); }); }, "Close this dialog",
        false);
    bar->addButton(":/LibGui/images/32/Import.png", "Import the selected template.",
        OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this, &ImportListQt::import_pressed, "");
    bar->addDeleteButton("Delete the selected template", true, this, &ImportListQt::delete_pressed);
    bar->addEditButton("Edit the selected template", false, this, &ImportListQt::edit_pressed);
    bar->addAddButton("Add a new template", false, this, &ImportListQt::add_pressed);
    bar->addHelpButton(this, "import.html",
        "This dialog lets you manage how you load extra diary entries in through CSV files.");
    // Activating a row takes the same path as the Edit button. The signal's item and column are
    // dropped, and edit_pressed() goes by the tree's selection.
    connect(impl->importList, &QTreeWidget::itemActivated, this, &ImportListQt::edit_pressed);
    finishSetup();
}

// Defined here because destroying the unique_ptr needs Impl to be a complete type.
ImportListQt::~ImportListQt() = default;

std::ostream& ImportListQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ImportListQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

int ImportListQt::importWith(Diary& plan, ImportTasks& tasks)
{
    // The wait cursor lasts until this function returns, so the completion message in
    // import_pressed() appears after it is gone.
    const OVSetCursorQt wait(Qt::WaitCursor);
    const int status = tasks.run(plan);
    // The imported rows get their dates at the window's next step, as a confirmed edit's do,
    // not after the wait that collapses the requests of edits still going on; a run taken
    // back leaves what it summed up to the same step.
    plan.requestPromptRecalculate();
    // Tested only after the recalculation request, so a failed run makes the request too.
    if (isError(status))
        return OV_TRACE();
    return OVErrC_ok;
}

int ImportListQt::run(Diary* plan, const std::string& name, QWidget* parent)
{
    // A name picks the direct run, with no dialog; an empty name opens the list. A missing plan
    // and an unknown name give the same user error.
    if (!name.empty()) {
        ImportTasks* tasks = plan ? plan->getDiaryImport()->findImportTasks(name) : nullptr;
        if (!tasks)
            return raiseUserError(
                OVErrC_Error, OV_HERE, "There is no import template named %s.", name.c_str());
        OV_CHECK(importWith(*plan, *tasks));
        return OVErrC_ok;
    }
    const int status = showDialog(new ImportListQt(plan, parent));
    if (isError(status))
        return OV_TRACE();
    return OVErrC_ok;
}

int ImportListQt::load()
{
    const DiaryImport* list = impl->templates();
    OVTreeWidgetQt* tree = impl->importList;
    OV_CHECK(tree->fillFromIdString(list ? list->getNames() : OVIdString()));
    // The ids are places in the list: after a delete the selection marks
    // the template that moved up into the deleted one's place.
    for (int i = 0; i < tree->m_selected.count(); ++i) {
        // With templates 0, 1 and 2, deleting 1 moves the old 2 to place 1, and an id of 1 still
        // in m_selected marks that row. Deleting 2 leaves no row for its id, which the null test
        // passes over.
        if (QTreeWidgetItem* item = tree->findItem(tree->m_selected.getId(i), -1))
            item->setSelected(true);
    }
    return OVErrC_ok;
}

OVTreeWidgetQt* ImportListQt::importList() const
{
    return impl->importList;
}

int ImportListQt::selectedIndex() const
{
    return impl->importList->m_selected.getFirstId();
}

void ImportListQt::add_pressed()
{
    // Passes -1 where edit_pressed() passes a list index, as a new template has no place in the
    // list yet.
    OV_SLOT({
        OV_CHECK(ImportTasksQt::run(impl->plan, -1, this));
        return load();
    });
}

void ImportListQt::edit_pressed()
{
    OV_SLOT({
        OV_CHECK(ImportTasksQt::run(impl->plan, selectedIndex(), this));
        return load();
    });
}

void ImportListQt::delete_pressed()
{
    OV_SLOT({
        DiaryImport* list = impl->templates();
        const int index = selectedIndex();
        const ImportTasks* tasks = list ? list->getImportTasks(index) : nullptr;
        if (!tasks)
            return OVErrC_ok;
        const std::string answer = askQuestion("Delete Import",
            "Are you sure you want to delete \"" + tasks->getName() + "\"?", msgBoxYes, msgBoxNo,
            this);
        if (answer == msgBoxYes) {
            // Runs before the list is touched, so an error here leaves the template in place.
            OV_CHECK(impl->plan->commitRefusedStep());
            list->removeImportTasks(index);
            impl->plan->markModified();
            OV_CHECK(impl->plan->commitInPlace());
        }
        return load();
    });
}

void ImportListQt::import_pressed()
{
    // The message comes last, so it appears only when both the import and the reload succeeded.
    // When the selection leads to no template, the slot ends quietly.
    OV_SLOT({
        const DiaryImport* list = impl->templates();
        ImportTasks* tasks = list ? list->getImportTasks(selectedIndex()) : nullptr;
        if (!tasks)
            return OVErrC_ok;
        OV_CHECK(importWith(*impl->plan, *tasks));
        OV_CHECK(load());
        showInformation("Import", "Import of " + tasks->getName() + " complete.", this);
        return OVErrC_ok;
    });
}

} // namespace Omvari

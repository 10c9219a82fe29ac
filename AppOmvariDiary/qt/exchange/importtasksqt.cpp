// The import template dialog: name, file, target entry, type to create and the five switches.
#include "AppOmvariDiary/qt/exchange/importtasksqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/tasks/itemsearchqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <array>

namespace Omvari {

namespace {

// Builds and runs the form in which a user defines one CSV import template. The widgets never
// touch the plan's own list: load() fills them from a working copy, apply() reads them back into
// it, and only ok_pressed() hands the copy to the plan. Picking a target entry goes through the
// same copy, because the types offered in the combo depend on that entry. A change to a field
// therefore has to be made in setupForm(), load() and apply() together.
const char* const browseIcon = ":/LibGui/images/32/Expand.png";

// One check box of the form: its object name, its caption and its tooltip, kept as UTF-8 literals
// and turned into QStrings when the box is built.
struct Switch
{
    const char* name;
    const char* text;
    const char* tip;
};

// The order here fixes what each index means. load() lists its values in this order and apply()
// reads checks[0] to checks[4] by number, so swapping two rows here alone would store each setting
// under the other's name. The array size must also match Impl::checks.
const std::array<Switch, 5> switches = { {
    { "updateExistingCheckbox", "Update Existing Fields",
        "Should we update fields if the task already exists." },
    { "updateDetailsCheckbox", "Update Task Details",
        "Should we update the details if the task already exists." },
    { "updateRemainingCheckbox", "Update Remaining Time",
        "Should we update the remaining time for the task." },
    { "preCloseCheckbox", "Close Tasks Before Import",
        "Should we close off all tasks before we start the import." },
    { "clearTimeCheckbox", "Clear Time Spent Before Import",
        "Should we clear the time spent before the import." },
} };

} // namespace

// Holds the working copy and the pointers to the widgets that show it. The widgets are created
// with the dialog as parent, so Qt deletes them and these pointers own nothing.
struct ImportTasksQt::Impl
{
    Diary* plan = nullptr; // not owned; its template list is edited
    ImportTasks m_import; // the working copy the widgets edit
    int m_index = -1; // the edited template's place; outside the list: a new one

    OVLineEditQt* nameField = nullptr;
    OVLineEditQt* filenameField = nullptr;
    OVLineEditQt* importField = nullptr;
    OVComboBoxQt* typeCombo = nullptr;
    // Filled by setupForm() in the order of the switches table; null until then.
    std::array<QCheckBox*, 5> checks {};
};

// A null plan, a plan without an import list or an index that finds no template all leave m_import
// as default-constructed, which is how a new template starts. A template that is found is copied,
// so editing it here leaves the plan's list alone until OK.
ImportTasksQt::ImportTasksQt(Diary* plan, int index, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->plan = plan;
    setupForm();
    impl->m_index = index;
    const DiaryImport* list = plan ? plan->getDiaryImport() : nullptr;
    if (const ImportTasks* chosen = list ? list->getImportTasks(index) : nullptr)
        impl->m_import = *chosen;
}

ImportTasksQt::~ImportTasksQt() = default;

// Lays out labels in column 0 and fields in column 1, then the bottom bar. It only creates and
// connects widgets; their contents come from load().
void ImportTasksQt::setupForm()
{
    setObjectName("ImportTasksQt");
    resize(360, 358);
    setStyleSheet("background: white");
    setWindowTitle("Import Tasks");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout", 10);
    auto* grid = new QGridLayout();
    grid->setObjectName("gridLayout");
    grid->setSpacing(10);
    grid->setContentsMargins(12, 12, 12, 12);
    auto addRow = [&](int row, const char* labelName, const char* text, QWidget* field,
                      const char* fieldName, const char* tip) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(labelName);
        grid->addWidget(label, row, 0);
        field->setObjectName(fieldName);
        field->setToolTip(QString::fromUtf8(tip));
        grid->addWidget(field, row, 1);
    };
    impl->nameField = new OVLineEditQt(this);
    addRow(0, "nameLabel", "Name", impl->nameField, "nameField", "The name to give the template.");
    impl->filenameField = new OVLineEditQt(this);
    addRow(1, "filenameLabel", "Filename", impl->filenameField, "filenameField",
        "The CSV file to import from.");
    impl->importField = new OVLineEditQt(this);
    addRow(2, "importLabel", "Import To", impl->importField, "importField",
        "The task to import child entries to.");
    impl->typeCombo = new OVComboBoxQt(this);
    // The dialog's white sheet reaches the open list, whose own rows would
    // draw the chosen type white on white; the plain rows draw it highlighted.
    impl->typeCombo->setItemDelegate(new QStyledItemDelegate(impl->typeCombo));
    addRow(3, "typeLabel", "Type to Create", impl->typeCombo, "typeCombo",
        "The type of task to create when new.");
    // The four fields take rows 0 to 3, so switch i goes to row i + 4: the first lands on row 4
    // and the fifth on row 8. Another field row above them means raising that offset.
    for (std::size_t i = 0; i < switches.size(); ++i) {
        auto* check = new QCheckBox(QString::fromUtf8(switches[i].text), this);
        check->setObjectName(switches[i].name);
        check->setToolTip(QString::fromUtf8(switches[i].tip));
        grid->addWidget(check, static_cast<int>(i) + 4, 1);
        impl->checks[i] = check;
    }
    shell.column->addLayout(grid);
    // The expanding spacer takes up spare height, so the rows stay together at the top when the
    // dialog grows.
    shell.column->addItem(new QSpacerItem(20, 108, QSizePolicy::Minimum, QSizePolicy::Expanding));
    OVButtonBoxQt* bar = shell.addBottomBar();
    setTabOrder(impl->nameField, impl->filenameField);
    setTabOrder(impl->filenameField, impl->importField);
    setTabOrder(impl->importField, impl->typeCombo);
    setTabOrder(impl->typeCombo, impl->checks[0]);
    for (std::size_t i = 1; i < impl->checks.size(); ++i)
        setTabOrder(impl->checks[i - 1], impl->checks[i]);

    shell.addOkCancel(this, &ImportTasksQt::ok_pressed, &ImportTasksQt::cancel_pressed);
    // The target is chosen through the browse button, not typed: apply() does not read this field,
    // so text entered here would never reach the template.
    impl->importField->setReadOnlyStyle(true);
    // SLOT() passes the method's name as text that Qt looks up at run time, so renaming
    // browse_file() or import_browse() without changing these strings still compiles but breaks
    // the button.
    impl->filenameField->setFieldButton(browseIcon, SLOT(browse_file()), this);
    impl->importField->setFieldButton(browseIcon, SLOT(import_browse()), this);
    bar->addHelpButton(this, "import.html",
        "This dialog lets you define how entries are imported from a CSV file.");
    finishSetup();
}

std::ostream& ImportTasksQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ImportTasksQt", os, indent);
    d.addObject("m_import", impl->m_import);
    d.add("m_index", impl->m_index);
    d.base<OVDialogQt>(*this);
    return os;
}

// The plan must not be null here, as it is used before the dialog is built, although the
// constructor accepts null. OK and Cancel give the same result, so a caller cannot tell from it
// whether a template was stored.
int ImportTasksQt::run(Diary* plan, int index, QWidget* parent)
{
    OV_CHECK(plan->commitRefusedStep());
    const int status = showDialog(new ImportTasksQt(plan, index, parent));
    if (isError(status))
        return OV_TRACE();
    return OVErrC_ok;
}

// Shows the working copy in the widgets and overwrites what they held, so a caller that wants to
// keep typed text must call apply() first, as import_browse() does.
int ImportTasksQt::load()
{
    const ImportTasks& tasks = impl->m_import;
    impl->nameField->setText(toQString(tasks.getName()));
    impl->filenameField->setText(toQString(tasks.getFile()));
    const DiaryEntry* entry = impl->plan ? impl->plan->getEntry(tasks.getEntry()) : nullptr;
    if (entry)
        impl->importField->setText(toQString(entry->getProps()->getTitle()));
    // The choices depend on the target entry; without one the combo is filled from an empty list.
    const OVIdString types
        = entry ? impl->plan->getChildSpecChoices(tasks.getEntry(), true) : OVIdString();
    OV_CHECK(fillCombo(impl->typeCombo, types, tasks.getSpec()));
    // Must stay in the order of the switches table, since the loop below pairs values and boxes by
    // index.
    const bool values[] = { tasks.getUpdate(), tasks.getDetails(), tasks.getUpdateRemaining(),
        tasks.getPreClose(), tasks.getClearTime() };
    for (std::size_t i = 0; i < impl->checks.size(); ++i)
        impl->checks[i]->setChecked(values[i]);
    return OVErrC_ok;
}

// Copies the widgets into the working copy without checking them, and does the same whether or not
// the call is final. The target entry is left out because importto_selected() sets it directly.
int ImportTasksQt::apply(bool)
{
    ImportTasks& tasks = impl->m_import;
    tasks.setName(fromQString(impl->nameField->text()));
    tasks.setFile(fromQString(impl->filenameField->text()));
    tasks.setSpec(currentComboId(impl->typeCombo));
    tasks.setUpdate(impl->checks[0]->isChecked());
    tasks.setDetails(impl->checks[1]->isChecked());
    tasks.setUpdateRemaining(impl->checks[2]->isChecked());
    tasks.setPreClose(impl->checks[3]->isChecked());
    tasks.setClearTime(impl->checks[4]->isChecked());
    return OVErrC_ok;
}

// Closes without calling apply() or touching the plan's list, and reports OVErrC_okCancel.
int ImportTasksQt::acceptDialog()
{
    OV_CHECK(closeDialog(OVErrC_okCancel, false));
    return OVErrC_okCancel;
}

const ImportTasks& ImportTasksQt::importTasks() const
{
    return impl->m_import;
}

OVLineEditQt* ImportTasksQt::nameField() const
{
    return impl->nameField;
}

OVLineEditQt* ImportTasksQt::filenameField() const
{
    return impl->filenameField;
}

OVLineEditQt* ImportTasksQt::importField() const
{
    return impl->importField;
}

OVComboBoxQt* ImportTasksQt::typeCombo() const
{
    return impl->typeCombo;
}

// Gives null for an index outside 0 to 4, so checkBox(5) and checkBox(-1) are both null.
QCheckBox* ImportTasksQt::checkBox(int index) const
{
    return index >= 0 && index < static_cast<int>(impl->checks.size())
        ? impl->checks[static_cast<std::size_t>(index)]
        : nullptr;
}

// Works in a fixed order: widgets into the copy, copy into the list, plan marked and committed,
// dialog closed last. Without a plan or an import list it just closes and stores nothing.
void ImportTasksQt::ok_pressed()
{
    OV_SLOT({
        OV_CHECK(apply(true));
        DiaryImport* list = impl->plan ? impl->plan->getDiaryImport() : nullptr;
        if (list) {
            OV_CHECK(list->setImportTasks(impl->m_import, impl->m_index));
            // The list is part of the plan document, changed in place as no
            // undo step: saving and autosave must see it changed.
            impl->plan->markModified();
            OV_CHECK(impl->plan->commitInPlace());
        }
        return closeDialog(OVErrC_ok, false);
    });
}

void ImportTasksQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

// Reads the widgets into the copy before the search opens, because load() rewrites them afterwards
// and a name or file typed but not yet stored would be lost.
void ImportTasksQt::import_browse()
{
    OV_SLOT({
        OV_CHECK(apply(false));
        OV_CHECK(ItemSearchQt::run(impl->plan, DiaryQtData::instance(), std::vector<int>(),
            OVSlotQt(this, SLOT(importto_selected(int))), this));
        return load();
    });
}

// A negative id or the current target changes nothing, so choosing the same entry again keeps the
// chosen type. With target 12, picking 12 or -1 is ignored, while picking 15 sets the target to 15
// and the type to -1, since the old type may not be among the new entry's choices.
void ImportTasksQt::importto_selected(int id)
{
    OV_SLOT({
        if (id < 0 || id == impl->m_import.getEntry())
            return OVErrC_ok;
        impl->m_import.setEntry(id);
        impl->m_import.setSpec(-1);
        return load();
    });
}

// Starts in the first documents folder Qt reports, or with an empty path if there is none. An
// empty answer leaves the field as it was; a chosen path only fills the field and enters the copy
// at the next apply().
void ImportTasksQt::browse_file()
{
    const QStringList places = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    const QString chosen = OVQuestionsQt::instance()->openFileName(
        this, "Import Task File", places.isEmpty() ? QString() : places.first(), "*.csv");
    if (!chosen.isEmpty())
        impl->filenameField->setText(chosen);
}

} // namespace Omvari

// The schema dialog: list, details, build results and the schema actions.
#include "LibDatabase/qt/ovspeclistqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/qt/ovqueryeditqt.h"
#include "LibDatabase/qt/ovspeceditqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// At or below this width the dialog shows the list or the details, not both.
const int narrowWidth = 700;

QPushButton* makeCloseIcon(QWidget* parent, const char* name, const char* tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setMaximumSize(24, 24);
    button->setIcon(QIcon(QStringLiteral(":/LibGui/images/32/Close.png")));
    button->setToolTip(QString::fromUtf8(tip));
    return button;
}

} // namespace

// The widgets belong to their Qt parents, so the pointers here are only for access and need no
// deleting. m_latestCompile gathers text over the dialog's life: showSpec and build_pressed append
// to it, and closing the results box does not empty it.
struct OVSpecListQt::Impl
{
    OVDatabase* m_database = nullptr; // not owned
    std::string m_latestCompile; // the build results shown
    bool m_needApply = false; // a change awaits Apply
    std::string m_lastExport; // the file of the last export
    OVButtonBoxQt* mButtonBox = nullptr;
    OVTreeWidgetQt* specList = nullptr;
    OVTextBrowserQt* specDetails = nullptr;
    QFrame* closeButtonFrame = nullptr;
    QGroupBox* buildBox = nullptr;
    QTextBrowser* resultsText = nullptr;
    QPushButton* buildCloseButton = nullptr;
    QPushButton* closeDetailsButton = nullptr;
    OVButtonBoxQt* buttonBox = nullptr;
    QPushButton* cloneButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* buildButton = nullptr;
    QPushButton* applyButton = nullptr;
};

// buildForm has to run before setUpButtons, which adds to the button boxes and connects the list
// it makes. The database is kept as a bare pointer and must outlive the dialog.
OVSpecListQt::OVSpecListQt(OVDatabase* database, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = database;
    buildForm();
    setUpButtons();
    finishSetup();
}

OVSpecListQt::~OVSpecListQt() = default;

void OVSpecListQt::buildForm()
{
    setObjectName(QStringLiteral("OVSpecListQt"));
    resize(874, 600);
    setWindowTitle(QStringLiteral("Database Schema"));
    setWindowIcon(QIcon(QStringLiteral(":/images/ovspeclist.png")));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    impl->mButtonBox = new OVButtonBoxQt(this);
    impl->mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    impl->mButtonBox->setFrameShape(QFrame::StyledPanel);
    impl->mButtonBox->setFrameShadow(QFrame::Raised);
    outer->addWidget(impl->mButtonBox);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    impl->specList = new OVTreeWidgetQt(this);
    impl->specList->setObjectName(QStringLiteral("specList"));
    impl->specList->setColumnCount(1);
    impl->specList->headerItem()->setText(0, QStringLiteral("1"));
    impl->specList->header()->hide();
    impl->specList->setToolTip(QStringLiteral("The list of existing object specs and queries."));
    // The list and the details get stretch 1 and 2, so of 600 spare pixels the list takes about
    // 200 and the details about 400.
    row->addWidget(impl->specList, 1);
    impl->specDetails = new OVTextBrowserQt(this);
    impl->specDetails->setObjectName(QStringLiteral("specDetails"));
    impl->specDetails->setToolTip(QStringLiteral("The details of the selected spec."));
    row->addWidget(impl->specDetails, 2);
    impl->closeButtonFrame = new QFrame(this);
    impl->closeButtonFrame->setObjectName(QStringLiteral("closeButtonFrame"));
    impl->closeButtonFrame->setFrameShape(QFrame::StyledPanel);
    impl->closeButtonFrame->setFrameShadow(QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(impl->closeButtonFrame);
    frameLayout->setSpacing(0);
    frameLayout->addItem(new QSpacerItem(10, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    impl->closeDetailsButton
        = makeCloseIcon(impl->closeButtonFrame, "closeDetailsButton", "Close the details view.");
    frameLayout->addWidget(impl->closeDetailsButton);
    row->addWidget(impl->closeButtonFrame);
    outer->addLayout(row, 1);

    impl->buildBox = new QGroupBox(QStringLiteral("Build Results"), this);
    impl->buildBox->setObjectName(QStringLiteral("buildBox"));
    impl->buildBox->setMaximumHeight(120);
    auto* buildRow = new QHBoxLayout(impl->buildBox);
    buildRow->setSpacing(0);
    impl->resultsText = new QTextBrowser(impl->buildBox);
    impl->resultsText->setObjectName(QStringLiteral("resultsText"));
    impl->resultsText->setMaximumHeight(100);
    impl->resultsText->setToolTip(QStringLiteral("The results of the building all of the specs."));
    buildRow->addWidget(impl->resultsText, 1);
    auto* closeColumn = new QVBoxLayout;
    closeColumn->addItem(new QSpacerItem(10, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    impl->buildCloseButton
        = makeCloseIcon(impl->buildBox, "buildCloseButton", "Close the build results view.");
    closeColumn->addWidget(impl->buildCloseButton);
    buildRow->addLayout(closeColumn);
    outer->addWidget(impl->buildBox);

    impl->buttonBox = new OVButtonBoxQt(this);
    impl->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    impl->buttonBox->setFrameShape(QFrame::StyledPanel);
    impl->buttonBox->setFrameShadow(QFrame::Raised);
    outer->addWidget(impl->buttonBox);
}

void OVSpecListQt::setUpButtons()
{
    impl->m_latestCompile.clear();
    impl->m_lastExport.clear();
    impl->m_needApply = false;
    OVButtonBoxQt* bar = impl->buttonBox;
    bar->setTouchBox(impl->mButtonBox);
    bar->addCloseButton(this, &OVSpecListQt::close_pressed, "Close this dialog.", true);
    impl->applyButton = bar->addButton(":/LibGui/images/32/Tick.png",
        "Apply all specs to the database.", OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this,
        &OVSpecListQt::apple_pressed, "Ctrl+Shift+B");
    impl->buildButton = bar->addButton(":/LibGui/images/32/Refresh.png", "Test build the spec.",
        OVButtonBoxQt::AtStart, this, &OVSpecListQt::build_pressed, "Ctrl+B");
    impl->deleteButton = bar->addDeleteButton(
        "Delete the selected spec/query", true, this, &OVSpecListQt::delete_pressed);
    impl->editButton = bar->addEditButton(
        "Edit the selected spec/query", false, this, &OVSpecListQt::edit_pressed);
    impl->cloneButton = bar->addButton(":/images/32/Copy.png", "Clone the selected spec/query",
        OVButtonBoxQt::AtStart, this, &OVSpecListQt::clone_pressed, "Ctrl+Shift+C");
    bar->addHelpButton(this, "dbschema.html",
        "This dialog lets you change the structure of underneath the application by adding "
        "extra data or adding queries.");
    // buildForm connects nothing itself; the signals of its icons and its list are tied to their
    // slots here, once these widgets exist.
    connect(
        impl->buildCloseButton, &QPushButton::pressed, this, &OVSpecListQt::build_close_pressed);
    connect(impl->specList, &OVTreeWidgetQt::idSelected, this, &OVSpecListQt::selection_changed);
    // The signal also carries a column, which the slot leaves out; Qt allows a slot to take fewer
    // arguments than its signal.
    connect(impl->specList, &QTreeWidget::itemActivated, this,
        &OVSpecListQt::on_specList_itemActivated);
    connect(impl->closeDetailsButton, &QPushButton::pressed, this,
        &OVSpecListQt::details_close_pressed);
    // Stays hidden until showBuildResults has something to show.
    impl->buildBox->hide();
}

std::ostream& OVSpecListQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSpecListQt", os, indent);
    d.add("m_latestCompile", impl->m_latestCompile);
    d.add("m_needApply", impl->m_needApply ? 1 : 0);
    d.add("m_lastExport", impl->m_lastExport);
    return d.base<OVDialogQt>(*this);
}

// The returned status tells only how opening the dialog went; its end reaches the caller through
// target, connected to finished_closing. That connection is made before the dialog is shown, so
// that no closing is missed.
int OVSpecListQt::run(OVDatabase* database, int specId, const OVSlotQt& target, QWidget* parent)
{
    try {
        auto* dialog = new OVSpecListQt(database, parent);
        dialog->setDeleteOnClose(true);
        // The or stops at the first failure, so the list is not loaded when the connection fails.
        // Up to this point the dialog has not been shown, so delete-on-close cannot remove it and
        // it is deleted by hand.
        if (isError(target.connect(dialog, SIGNAL(finished_closing(int))))
            || isError(dialog->showSpec(specId))) {
            delete dialog;
            return OV_TRACE();
        }
        if (isError(showDialog(dialog)))
            return OV_TRACE();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Preselects specId and gathers the stored script errors of that spec into the build results. A
// negative id selects nothing, and the id of a query adds no errors because no object spec is
// found for it; the list is loaded in each case.
int OVSpecListQt::showSpec(int specId)
{
    if (specId >= 0) {
        // Has to precede load, which picks the details and the layout by the selection.
        impl->specList->m_selected.add(specId, -1);
        const OVObjectSpec* spec = impl->m_database->getObjectSpec(specId);
        for (int i = 0; spec && i < spec->getScriptCount(); ++i) {
            const OVDBScript* script = spec->getScript(i);
            if (!script || script->getErrorText().empty())
                continue;
            impl->m_latestCompile += "\n" + spec->getName() + ": Script " + script->getName()
                + " line " + intToText(script->getErrorLine() + 1, "") + ": "
                + script->getErrorText();
            showBuildResults();
        }
    }
    OV_CHECK(load());
    return OVErrC_ok;
}

// Shows all the text gathered so far, not just the latest addition. Being set as plain text, a
// message with angle brackets is not taken for markup.
void OVSpecListQt::showBuildResults()
{
    impl->buildBox->show();
    impl->resultsText->setPlainText(QString::fromUtf8(impl->m_latestCompile.c_str()));
}

// Specs and queries share one list, and a row's id is that of its object. The prefixes tell the
// two kinds apart and also group them: O sorts before Q, so "OS: Valve" comes ahead of "Q:
// Alarms".
int OVSpecListQt::load()
{
    OVTreeWidgetQt* list = impl->specList;
    OV_CHECK(list->beginFill());
    const OVDatabase* db = impl->m_database;
    for (int i = 0; i < db->getObjectSpecCount(); ++i) {
        const OVObjectSpec* spec = db->getObjectSpecAt(i);
        list->addItem(spec->getId(), -1, "OS: " + spec->getName());
    }
    for (int i = 0; i < db->getQueryCount(); ++i) {
        const OVQuery* query = db->getQueryAt(i);
        list->addItem(query->getId(), -1, "Q: " + query->getName());
    }
    list->sortItems(0, Qt::AscendingOrder);
    OV_CHECK(list->endFill());
    // The details and the layout both depend on the selection, so they come after the list is
    // complete.
    OV_CHECK(showDetails());
    OV_CHECK(arrangeViews());
    return OVErrC_ok;
}

// A negative result means that nothing is selected; arrangeViews tests for just that. With several
// rows selected, the first id counts.
int OVSpecListQt::selectedId() const
{
    return impl->specList->m_selected.getFirstId();
}

// The id alone does not say which kind it is, so specs are tried first and then queries. An id
// that fits neither, such as the negative one of an empty selection, leaves text empty and so
// clears the pane.
int OVSpecListQt::showDetails()
{
    const int id = selectedId();
    std::string text;
    if (const OVObjectSpec* spec = impl->m_database->getObjectSpec(id))
        text = spec->getText();
    else if (const OVQuery* query = impl->m_database->getQuery(id))
        text = query->getText();
    setTextKeepScroll(impl->specDetails, text);
    return OVErrC_ok;
}

// Picks the visible parts from the width and the selection. At 701 pixels the list, the details
// and all five buttons show, without the details' close icon. At 700 with nothing selected only
// the list shows, with build and apply; once a row is selected, the details replace it, with their
// close icon and clone, edit and delete.
int OVSpecListQt::arrangeViews()
{
    const bool wide = width() > narrowWidth;
    const bool selected = selectedId() >= 0;
    const bool details = wide || selected;
    impl->specDetails->setVisible(details);
    impl->closeButtonFrame->setVisible(!wide && selected);
    impl->specList->setVisible(wide || !selected);
    for (QPushButton* button : { impl->cloneButton, impl->editButton, impl->deleteButton })
        button->setVisible(details);
    for (QPushButton* button : { impl->buildButton, impl->applyButton })
        button->setVisible(wide || !selected);
    return OVErrC_ok;
}

OVTreeWidgetQt* OVSpecListQt::specList() const
{
    return impl->specList;
}

const std::string& OVSpecListQt::latestCompile() const
{
    return impl->m_latestCompile;
}

void OVSpecListQt::selection_changed()
{
    OV_SLOT({
        OV_CHECK(showDetails());
        OV_CHECK(arrangeViews());
        return OVErrC_ok;
    });
}

// In a narrow dialog this is the way back to the list. Both records of the selection are cleared:
// arrangeViews goes by m_selected, while clearSelection removes the highlight that Qt keeps
// itself.
void OVSpecListQt::details_close_pressed()
{
    impl->specList->m_selected.clear();
    impl->specList->clearSelection();
    OV_SLOT({ return arrangeViews(); });
}

// Hides the box but keeps its text, so the next build shows the earlier results again above its
// own.
void OVSpecListQt::build_close_pressed()
{
    impl->buildBox->hide();
}

void OVSpecListQt::close_pressed()
{
    closeDialog(OVErrC_ok, false);
}

// Runs when an editor opened by openEditor closes. For an id of 12, a dialog 874 wide selects row
// 12, while one 600 wide selects nothing, so that arrangeViews brings the list back instead of the
// details. A negative id leaves the selection alone. The list is loaded in either case, as names
// may have changed.
void OVSpecListQt::edit_completed(int id)
{
    OV_SLOT({
        if (id >= 0) {
            impl->specList->m_selected.clear();
            if (width() > narrowWidth)
                impl->specList->m_selected.add(id, -1);
        }
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

// The answer is the text of the chosen button, so it is compared with the same strings that were
// offered. Cancel matches neither and adds nothing.
void OVSpecListQt::add_pressed()
{
    const std::string spec = "Object Spec";
    const std::string query = "Query";
    const std::string answer = askQuestion(
        "Add", "Do you want to add a spec or a query?", spec, query, "Cancel#Escape", this);
    if (answer == spec)
        add_spec_pressed();
    else if (answer == query)
        add_query_pressed();
}

// The spec joins the database first, which owns it from then on, and only then is its id read for
// beginEdit and the editor. The true marks the edit of an added object; edit_pressed passes false.
// The list is not reloaded here, as edit_completed does that when the editor closes.
void OVSpecListQt::add_spec_pressed()
{
    OV_SLOT({
        auto* spec = new OVObjectSpec("New Spec");
        OV_CHECK(impl->m_database->addObjectSpec(spec));
        OV_CHECK(impl->m_database->beginEdit(spec->getId(), true, -1));
        OV_CHECK(openEditor(spec->getId()));
        return OVErrC_ok;
    });
}

// Keeps the same order as add_spec_pressed: add, begin the edit, open the editor. The name is set
// before the query is added.
void OVSpecListQt::add_query_pressed()
{
    OV_SLOT({
        auto* query = new OVQuery;
        query->setName("New Query");
        OV_CHECK(impl->m_database->addQuery(query));
        OV_CHECK(impl->m_database->beginEdit(query->getId(), true, -1));
        OV_CHECK(openEditor(query->getId()));
        return OVErrC_ok;
    });
}

// Callers run beginEdit for the id first; this only picks the editor that fits the object. An id
// that is neither a spec nor a query opens nothing and still returns OVErrC_ok.
int OVSpecListQt::openEditor(int id)
{
    OVDialogQt* editor = nullptr;
    if (OVObjectSpec* spec = impl->m_database->getObjectSpec(id))
        editor = new OVSpecEditQt(impl->m_database, spec, this);
    else if (OVQuery* query = impl->m_database->getQuery(id))
        editor = new OVQueryEditQt(impl->m_database, query, this);
    if (!editor)
        return OVErrC_ok;
    // The editor deletes itself when closed, so its pointer must not be kept. finished_closing is
    // connected before the editor is shown, so that edit_completed hears of every closing.
    editor->setDeleteOnClose(true);
    connect(editor, &OVDialogQt::finished_closing, this, &OVSpecListQt::edit_completed);
    OV_CHECK(showDialog(editor));
    return OVErrC_ok;
}

void OVSpecListQt::edit_pressed()
{
    const int id = selectedId();
    // Tested ahead of beginEdit, so that no edit is begun for an empty selection or an id no
    // longer in the database.
    if (!impl->m_database->getObjectSpec(id) && !impl->m_database->getQuery(id))
        return;
    OV_SLOT({
        OV_CHECK(impl->m_database->beginEdit(id, false, -1));
        OV_CHECK(openEditor(id));
        return OVErrC_ok;
    });
}

// The item passed is ignored: edit_pressed works on the first selected id.
void OVSpecListQt::on_specList_itemActivated(QTreeWidgetItem*)
{
    edit_pressed();
}

// Copies only the name and the text, so a clone of Pump becomes "Pump Copy" without the scripts
// attached to Pump. The copy is then made the only selected row, so that load shows its details.
void OVSpecListQt::clone_pressed()
{
    const int id = selectedId();
    OV_SLOT({
        int added = -1;
        if (const OVObjectSpec* spec = impl->m_database->getObjectSpec(id)) {
            auto* copy = new OVObjectSpec(spec->getName() + " Copy");
            copy->setText(spec->getText());
            // The id is read from the copy only after it has been added to the database.
            OV_CHECK(impl->m_database->addObjectSpec(copy));
            added = copy->getId();
        } else if (const OVQuery* query = impl->m_database->getQuery(id)) {
            auto* copy = new OVQuery;
            copy->setName(query->getName() + " Copy");
            copy->setText(query->getText());
            OV_CHECK(impl->m_database->addQuery(copy));
            added = copy->getId();
        } else {
            // Neither a spec nor a query is selected: leaves before m_needApply, the selection and
            // the list are touched.
            return OVErrC_ok;
        }
        impl->m_needApply = true;
        impl->specList->m_selected.clear();
        impl->specList->m_selected.add(added, -1);
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

// Asks first, then removes the object and commits at once under a text such as "Delete Pump". The
// removed object is handed over in a local unique_ptr, which keeps it until the list has been
// loaded again and then frees it. The selection is cleared before load, so that the details are
// not looked up by the id of the removed object.
void OVSpecListQt::delete_pressed()
{
    const int id = selectedId();
    std::string name;
    // The name is copied while the object still exists, because the commit text needs it after the
    // removal.
    if (const OVObjectSpec* spec = impl->m_database->getObjectSpec(id))
        name = spec->getName();
    else if (const OVQuery* query = impl->m_database->getQuery(id))
        name = query->getName();
    else
        return;
    // The answer comes back with its # options, so one constant serves both for asking and for
    // comparing; "Yes" alone would not match.
    const std::string yes = "Yes#Default#Shortcut:y";
    if (askQuestion(
            "Delete", "Do you want to delete " + name + "?", yes, "No#Escape#Shortcut:n", this)
        != yes)
        return;
    OV_SLOT({
        std::unique_ptr<OVDBObject> removed;
        OV_CHECK(impl->m_database->removeObject(id, removed, false));
        OV_CHECK(impl->m_database->commitTransaction("Delete " + name));
        impl->m_needApply = true;
        impl->specList->m_selected.clear();
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

// Builds every spec and query, whatever is selected, and collects the errors instead of stopping
// at the first. Only a fatal status ends the run early, and then the results collected so far are
// dropped. "Passed" is added just when nothing failed. As the text is appended, a failing build
// followed by a good one shows the errors and below them "Passed".
void OVSpecListQt::build_pressed()
{
    OV_SLOT({
        OVDatabase* db = impl->m_database;
        std::string results;
        const auto note = [&](const std::string& name, int status, int line) {
            // Tested before the general error case, so a fatal error is neither noted nor popped
            // and the caller returns with it.
            if (isFatalError(status))
                return false;
            if (isError(status)) {
                results += "\n" + name + (line >= 0 ? " line " + intToText(line, "") : "") + ": "
                    + pendingErrorMessage();
                // The error is dealt with once it is in the results. It is popped after its
                // message has been read, and before the next item is built, so that it does not
                // stay pending.
                OVError::instance()->popPendingError();
            }
            return true;
        };
        for (int i = 0; i < db->getObjectSpecCount(); ++i) {
            OVObjectSpec* spec = db->getObjectSpecAt(i);
            // Set anew for each spec, so that a position from an earlier one is not reported for
            // it.
            int line = -1;
            const int status = db->resolveSpecInheritance(spec, &line);
            if (!note("OS: " + spec->getName(), status, line))
                return OV_TRACE();
        }
        for (int i = 0; i < db->getQueryCount(); ++i) {
            OVQuery* query = db->getQueryAt(i);
            int line = -1;
            const int status = query->parse(true, &line);
            if (!note("Q: " + query->getName(), status, line))
                return OV_TRACE();
        }
        impl->m_latestCompile += results.empty() ? "\nPassed" : results;
        showBuildResults();
        return OVErrC_ok;
    });
}

// m_needApply is cleared and specs_applied emitted only after the checked call, so a failed apply
// leaves the flag set and tells no receiver.
void OVSpecListQt::apple_pressed()
{
    OV_SLOT({
        OV_CHECK(impl->m_database->applyAllSpecs());
        impl->m_needApply = false;
        emit specs_applied();
        return OVErrC_ok;
    });
}

// An empty path means that the file question was cancelled. The list is loaded after reading, so
// that the specs and queries read from the file appear, and the flag notes that they still await
// Apply.
void OVSpecListQt::import_pressed()
{
    const QString path = OVQuestionsQt::instance()->openFileName(
        this, QStringLiteral("Import Specs"), QString(), QStringLiteral("Spec files (*)"));
    if (path.isEmpty())
        return;
    OV_SLOT({
        OV_CHECK(impl->m_database->readDefinitionFile(path.toStdString()));
        impl->m_needApply = true;
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

// Offers the file of the last export as the starting choice. The path is remembered only after an
// export has succeeded, and only as long as this dialog lives.
void OVSpecListQt::export_pressed()
{
    const QString path
        = OVQuestionsQt::instance()->saveFileName(this, QStringLiteral("Export Specs"),
            QString::fromUtf8(impl->m_lastExport.c_str()), QStringLiteral("Spec files (*)"));
    if (path.isEmpty())
        return;
    OV_SLOT({
        OV_CHECK(impl->m_database->exportSpecFile(path.toStdString()));
        impl->m_lastExport = path.toStdString();
        return OVErrC_ok;
    });
}

} // namespace Omvari

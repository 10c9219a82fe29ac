// The script list: filling both lists, and add, edit, view and delete through the script editor.
#include "LibDatabase/qt/ovscriptlistqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace Omvari {

// Fills two lists with the scripts of one stored object and of its entry type, and opens the
// script editor on them. setObject stores the borrowed pointers and finds the entry type; refresh
// then turns the scripts into rows whose ids are the scripts' indexes. An add, an edit or an
// activated row goes through edit, which runs the editor and fills the lists again. Since the ids
// are plain positions, the lists have to be refilled after a change before another id is used.
struct OVScriptListQt::Impl
{
    OVDatabase* m_database = nullptr; // of the listed object; not owned
    OVDBObject* m_object = nullptr; // whose user scripts are listed; not owned
    OVObjectSpec* m_spec = nullptr; // the object's entry type; null when none
    OVTreeWidgetQt* userScriptList = nullptr;
    OVTreeWidgetQt* specScriptList = nullptr;
};

namespace {

// The object name must match the middle part of an on_..._pressed slot, because connectSlotsByName
// finds the button by it. A button renamed here alone still shows, but a press no longer reaches
// its slot.
QPushButton* iconButton(QWidget* parent, const char* name, const char* icon, const char* tip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setMaximumWidth(30);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setToolTip(QString::fromLatin1(tip));
    return button;
}

OVTreeWidgetQt* scriptTree(QWidget* parent, const char* name, const char* title, const char* tip)
{
    auto* tree = new OVTreeWidgetQt(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setColumnCount(2);
    tree->setHeaderLabels({ QString::fromLatin1(title), QStringLiteral("Shortcut") });
    tree->setRootIsDecorated(false);
    tree->setToolTip(QString::fromLatin1(tip));
    return tree;
}

// Also serves the entry type, since an OVObjectSpec passes as an OVDBObject. A null script is
// skipped without renumbering the rest: with scripts at 0 and 2 and none at 1, the row ids are 0
// and 2, so an id still fits getScript.
void fill(OVTreeWidgetQt* tree, const OVDBObject& owner)
{
    tree->beginFill();
    for (int i = 0; i < owner.getScriptCount(); ++i) {
        if (const OVDBScript* script = owner.getScript(i))
            tree->addItem(i, -1, script->getName(), script->getShortcut());
    }
    tree->endFill();
    // Every column fits its contents, so that no name is cut short.
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
}

} // namespace

OVScriptListQt::OVScriptListQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    // buildForm has to come first, as setUpLists connects the trees it makes.
    buildForm();
    setUpLists();
}

OVScriptListQt::~OVScriptListQt() = default;

void OVScriptListQt::buildForm()
{
    setObjectName(QStringLiteral("OVScriptListQt"));
    setWindowTitle(QStringLiteral("Form"));
    resize(489, 606);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    outer->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    impl->userScriptList
        = scriptTree(frame, "userScriptList", "User Script", "Scripts added by the user.");
    // The list spans four grid rows beside three buttons; the spacer in row 3 takes up the spare
    // height and keeps the buttons at the top.
    grid->addWidget(impl->userScriptList, 0, 0, 4, 1);
    grid->addWidget(iconButton(frame, "addScriptButton", ":/LibGui/images/32/Add.png",
                        "Add a new user script."),
        0, 1);
    grid->addWidget(iconButton(frame, "editScriptButton", ":/LibGui/images/32/Edit.png",
                        "Edit the user script."),
        1, 1);
    grid->addWidget(iconButton(frame, "deleteScriptButton", ":/LibGui/images/32/Delete.png",
                        "Delete the user script."),
        2, 1);
    grid->addItem(new QSpacerItem(20, 143, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);

    auto* frame2 = new QFrame(this);
    frame2->setObjectName(QStringLiteral("frame_2"));
    outer->addWidget(frame2);
    auto* lower = new QVBoxLayout(frame2);
    lower->setSpacing(0);
    lower->setContentsMargins(0, 0, 0, 0);
    impl->specScriptList = scriptTree(
        frame2, "specScriptList", "System Script", "Scripts defined in the database schema.");
    lower->addWidget(impl->specScriptList);
    // Must stay after the buttons are made and named, because only children that exist by now are
    // connected.
    QMetaObject::connectSlotsByName(this);
}

// These slot names do not follow the on_ pattern that connectSlotsByName looks for, so the trees
// are connected by hand.
void OVScriptListQt::setUpLists()
{
    connect(impl->userScriptList, &OVTreeWidgetQt::idActivated, this,
        &OVScriptListQt::user_id_activated);
    connect(impl->specScriptList, &OVTreeWidgetQt::idActivated, this,
        &OVScriptListQt::spec_id_activated);
}

OVTreeWidgetQt* OVScriptListQt::userScriptList() const
{
    return impl->userScriptList;
}
OVTreeWidgetQt* OVScriptListQt::specScriptList() const
{
    return impl->specScriptList;
}

int OVScriptListQt::setObject(OVDatabase* database, OVDBObject* object)
{
    impl->m_database = database;
    impl->m_object = object;
    // Looked up once per call, so the lower list stays with this type until setObject runs again.
    // With either pointer null there is no entry type.
    impl->m_spec = database && object ? database->getObjectSpec(object->getSpecId()) : nullptr;
    return OVErrC_ok;
}

// A list whose source is null is left as it stands.
int OVScriptListQt::refresh()
{
    if (impl->m_object)
        fill(impl->userScriptList, *impl->m_object);
    if (impl->m_spec)
        fill(impl->specScriptList, *impl->m_spec);
    return OVErrC_ok;
}

// Callers test m_object first, as it is dereferenced here. The bounds test drops an id that no
// longer fits: with three scripts, 0 to 2 pass and 3 gives -1.
int OVScriptListQt::selectedIndex() const
{
    const int index = impl->userScriptList->m_selected.getFirstId();
    return index >= 0 && index < impl->m_object->getScriptCount() ? index : -1;
}

// The refresh is needed after OK because the rows show the name and shortcut. It runs after Cancel
// too, since editScript returns OVErrC_ok for both.
void OVScriptListQt::edit(int index, bool userScript)
{
    OV_SLOT({
        OV_CHECK(OVScriptEditQt::editScript(
            impl->m_database, impl->m_object, index, userScript, parentWidget()));
        OV_CHECK(refresh());
        return OVErrC_ok;
    });
}

void OVScriptListQt::on_addScriptButton_pressed()
{
    if (impl->m_database && impl->m_object)
        edit(-1, true);
}

void OVScriptListQt::on_editScriptButton_pressed()
{
    if (!impl->m_database || !impl->m_object)
        return;
    const int index = selectedIndex();
    if (index >= 0)
        edit(index, true);
}

void OVScriptListQt::on_deleteScriptButton_pressed()
{
    if (!impl->m_database || !impl->m_object)
        return;
    const int index = selectedIndex();
    if (index < 0)
        return;
    // Any answer but Yes keeps the script.
    if (askQuestion("Delete Script", "Are you sure you want to delete this script.", msgBoxYes,
            msgBoxNo, this)
        != msgBoxYes)
        return;
    // The refill gives the remaining rows ids that fit the object's scripts as they are after the
    // removal.
    OV_SLOT({
        OV_CHECK(impl->m_object->removeScript(index));
        OV_CHECK(refresh());
        return OVErrC_ok;
    });
}

void OVScriptListQt::user_id_activated(int id)
{
    if (impl->m_database && impl->m_object)
        edit(id, true);
}

// The id counts among the entry type's scripts here, not the object's; false makes editScript look
// there and open the script read-only.
void OVScriptListQt::spec_id_activated(int id)
{
    if (impl->m_database && impl->m_object)
        edit(id, false);
}

std::ostream& OVScriptListQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVScriptListQt", os, indent);
    return os;
}

} // namespace Omvari

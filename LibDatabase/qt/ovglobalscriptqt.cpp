// The global scripts dialog.
#include "LibDatabase/qt/ovglobalscriptqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovscriptlistqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"

#include <QVBoxLayout>

namespace Omvari {

// Stacks three parts without gaps: the touch bar, the script list and the button row.
OVGlobalScriptQt::OVGlobalScriptQt(QWidget* parent)
    : OVDialogQt(parent)
{
    setObjectName(QStringLiteral("OVGlobalScriptQt"));
    setWindowTitle(QStringLiteral("Global Scripts"));
    resize(584, 584);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_touchBox = new OVButtonBoxQt(this);
    m_touchBox->setObjectName(QStringLiteral("mButtonBox"));
    m_touchBox->setFrameShape(QFrame::StyledPanel);
    m_touchBox->setFrameShadow(QFrame::Raised);
    layout->addWidget(m_touchBox);
    m_scriptList = new OVScriptListQt(this);
    m_scriptList->setObjectName(QStringLiteral("scriptList"));
    // The stretch of 1 gives the list the spare height when the window grows; the two bars have no
    // stretch.
    layout->addWidget(m_scriptList, 1);
    m_buttonBox = new OVButtonBoxQt(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setFrameShape(QFrame::StyledPanel);
    m_buttonBox->setFrameShadow(QFrame::Raised);
    layout->addWidget(m_buttonBox);

    m_buttonBox->setTouchBox(m_touchBox);
    m_buttonBox->addCloseButton(this, &OVGlobalScriptQt::close_pressed, "Close this window.", true);
    m_buttonBox->addHelpButton(this, "script.html",
        "This dialog lets write Javascript scripts that can be run for any entry in the "
        "application.");
}

OVGlobalScriptQt::~OVGlobalScriptQt() = default;

OVScriptListQt* OVGlobalScriptQt::scriptList() const
{
    return m_scriptList;
}

int OVGlobalScriptQt::setDatabase(OVDatabase* database)
{
    // The database is passed twice: once as the database and once as the object whose scripts are
    // listed.
    OV_CHECK(m_scriptList->setObject(database, database));
    return OVErrC_ok;
}

int OVGlobalScriptQt::load()
{
    OV_CHECK(m_scriptList->refresh());
    return OVErrC_ok;
}

namespace {

// The stored form of the database's own scripts, to tell whether they changed.
std::string scriptsText(const OVDatabase& database)
{
    // Each script adds its name, shortcut and source on separate lines, closed by a zero
    // character: name "A", shortcut "F2" and source "x" give "A\nF2\nx\0". Adding, removing,
    // renaming or reordering scripts therefore changes the text as well as editing one.
    std::string text;
    for (int i = 0; i < database.getScriptCount(); ++i) {
        if (const OVDBScript* script = database.getScript(i)) {
            text += script->getName() + '\n' + script->getShortcut() + '\n' + script->getScript()
                + '\0';
        }
    }
    return text;
}

} // namespace

// Blocks until the dialog closes, then compares the scripts with their earlier text to decide
// whether a transaction is due.
int OVGlobalScriptQt::showGlobalScripts(OVDatabase* database, QWidget* parent)
{
    // The dialog changes the scripts in place, for a step of their own.
    OV_CHECK(database->commitRefusedStep());
    // Must be taken before the dialog opens, because the scripts are changed in place and the
    // dialog's result does not tell whether any were. An edit the user reverts by hand compares
    // equal and leaves no "Edit Script" step.
    const std::string before = scriptsText(*database);
    OVGlobalScriptQt dialog(parent);
    OV_CHECK(dialog.setDatabase(database));
    const int result = execDialog(&dialog);
    if (isError(result))
        return OV_TRACE();
    // Changed scripts are a change of the plan: autosave writes them and
    // closing asks about them, like any other change.
    if (scriptsText(*database) != before) {
        // Reached only when the texts differ, so merely looking at the scripts does not mark the
        // plan modified.
        database->markModified();
        OV_CHECK(database->commitTransaction("Edit Script"));
    }
    return OVErrC_ok;
}

void OVGlobalScriptQt::close_pressed()
{
    // The code becomes the result of execDialog in showGlobalScripts. An error value here would
    // make that function return before it compares and commits the scripts.
    closeDialog(OVErrC_ok, false);
}

std::ostream& OVGlobalScriptQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVGlobalScriptQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari

// The details viewer and the details editor.
#include "LibGui/qt/dialogs/ovdetailsqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace Omvari {

// Builds a complete viewer. The text is set here and not in a load step, so textField can be used
// as soon as the constructor returns.
OVDetailsQt::OVDetailsQt(
    const std::string& title, const std::string& text, bool okCancel, QWidget* parent)
    : OVDialogQt(parent)
{
    // A name already set by the base class is kept.
    if (objectName().isEmpty())
        setObjectName("OVDetailsQt");
    resize(543, 610);
    OVDialogFrameQt shell = newDialogFrame(this, "gridLayout");
    m_textField = new QTextBrowser(this);
    m_textField->setObjectName("textField");
    shell.column->addWidget(m_textField);
    m_buttonBox = shell.addBottomBar();

    setElidedWindowTitle(this, toQString(title));
    // Reports name entries and files: their text shows as written.
    m_textField->setPlainText(toQString(text));
    m_buttonBox->setTouchBox(shell.touchBar);
    // Ok and Close share ok_pressed, so run answers OVErrC_ok for both. Only the pair with Cancel
    // can produce OVErrC_okCancel.
    if (okCancel)
        m_buttonBox->addOkCancel(
            this, &OVDetailsQt::ok_pressed, this, &OVDetailsQt::cancel_pressed);
    else
        m_buttonBox->addCloseButton(this, &OVDetailsQt::ok_pressed, "Close the dialog.", true);
    finishSetup();
}

OVDetailsQt::~OVDetailsQt() = default;

std::ostream& OVDetailsQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDetailsQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

// The caller learns which button was pressed from the returned status, so a cancel must stay
// distinct from a failure.
int OVDetailsQt::run(
    const std::string& title, const std::string& text, bool okCancel, QWidget* parent)
{
    try {
        const int status = showDialog(new OVDetailsQt(title, text, okCancel, parent));
        // OVErrC_okCancel does not count as an error, so it passes this test and is returned
        // unchanged below.
        if (isError(status))
            return OV_TRACE();
        return status;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

// The dialog keeps ownership. The pointer is valid as long as the dialog lives.
QTextBrowser* OVDetailsQt::textField() const
{
    return m_textField;
}

OVButtonBoxQt* OVDetailsQt::buttonBox() const
{
    return m_buttonBox;
}

// The slot itself returns nothing, so the status of closeDialog is handed to OV_SLOT.
void OVDetailsQt::ok_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

// The result given here is the one run returns to its caller.
void OVDetailsQt::cancel_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

// m_original stays as given, which is what lets Cancel restore it. m_modified follows the field
// only when a button is pressed, not while the user types. The dialog owns detailsField.
struct OVDetailsEditQt::Impl
{
    std::string m_original; // the text given
    std::string m_modified; // the text as edited
    std::string m_placeholder; // shown while the field is empty
    OVTextEditQt* detailsField = nullptr;
};

// Stores the texts but leaves the field empty; load fills it.
OVDetailsEditQt::OVDetailsEditQt(
    const std::string& text, const std::string& placeholder, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    if (objectName().isEmpty())
        setObjectName("OVDetailsEditQt");
    setWindowTitle("Edit Details");
    resize(312, 357);
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout");
    impl->detailsField = new OVTextEditQt(this);
    impl->detailsField->setObjectName("detailsField");
    shell.column->addWidget(impl->detailsField);
    OVButtonBoxQt* bar = shell.addBottomBar();

    bar->setTouchBox(shell.touchBar);
    // The slots are named by text, so renaming one breaks the connection at run time without a
    // compile error.
    bar->addOkCancel(SLOT(ok_pressed()), SLOT(cancel_pressed()), this);
    // The editor's own field must never open a second editor.
    impl->detailsField->setDetailsWindow(false);
    impl->m_original = text;
    // Both copies start equal, so the first load shows the text as given.
    impl->m_modified = text;
    impl->m_placeholder = placeholder;
    finishSetup();
}

OVDetailsEditQt::~OVDetailsEditQt() = default;

// Shows the stored texts. Typing not yet confirmed with Ok does not appear here.
std::ostream& OVDetailsEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDetailsEditQt", os, indent);
    d.add("m_original", impl->m_original);
    d.add("m_modified", impl->m_modified);
    d.base<OVDialogQt>(*this);
    return os;
}

// Fills the field from m_modified, so a load after Ok shows the edited text and not the original.
int OVDetailsEditQt::load()
{
    setFieldText(impl->detailsField, impl->m_modified);
    // The placeholder is given to the field only if the text is empty at this moment.
    if (impl->m_modified.empty())
        impl->detailsField->setPlaceholderText(toQString(impl->m_placeholder));
    return OVErrC_ok;
}

// The edited text comes back through details_finished and not through the return value, which only
// tells whether the editor was opened.
int OVDetailsEditQt::run(const std::string& text, const std::string& placeholder, QWidget* parent,
    const std::string& slot, QObject* receiver)
{
    try {
        auto* editor = new OVDetailsEditQt(text, placeholder, parent);
        // Without a receiver or a slot the editor still opens, but its result goes nowhere. Qt
        // matches signatures in normalized form, so std::string here fits the signal's const
        // reference. Connecting before the page is shown means no press can be missed.
        if (receiver && !slot.empty())
            connect(editor, SIGNAL(details_finished(std::string)), receiver, slot.c_str());
        editor->applyDeleteOnClose();
        OV_CHECK(OVWidgetMgrQt::showPage(editor, true, false));
        return OVErrC_ok;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

OVTextEditQt* OVDetailsEditQt::detailsField() const
{
    return impl->detailsField;
}

// The signal goes out before the dialog closes, so a directly connected receiver runs while the
// editor still exists.
void OVDetailsEditQt::ok_pressed()
{
    impl->m_modified = fieldText(impl->detailsField);
    emit details_finished(impl->m_modified);
    OV_SLOT({ return closeDialog(OVErrC_ok, false); });
}

// If "a" was edited to "b", the receiver gets "a". From the signal alone it cannot tell a cancel
// from an Ok without changes.
void OVDetailsEditQt::cancel_pressed()
{
    impl->m_modified = impl->m_original;
    emit details_finished(impl->m_original);
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

} // namespace Omvari

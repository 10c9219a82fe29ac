// The query prompt form.
#include "LibDatabase/qt/ovqueryformqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovformqt.h"

#include <QVBoxLayout>

namespace Omvari {

// Shows a query's prompts as fields in a dialog and writes each edit back into the query while the
// dialog is open. The constructor builds the fields from the prompts, and from then on the form's
// value_changed signal drives form_changed, which updates the matching prompt. ok_pressed
// therefore has nothing to collect and only expands the prompts before closing. The query is
// borrowed, so it must outlive the dialog.
struct OVQueryFormQt::Impl
{
    OVQuery* m_query = nullptr; // not owned
    OVFormQt* form = nullptr; // one field per prompt
};

OVQueryFormQt::OVQueryFormQt(OVQuery* query, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_query = query;
    setObjectName(QStringLiteral("OVQueryFormQt"));
    setElidedWindowTitle(this, QString::fromUtf8(query->getName().c_str()));
    resize(400, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* touchBox = new OVButtonBoxQt(this);
    touchBox->setObjectName(QStringLiteral("mButtonBox"));
    layout->addWidget(touchBox);
    impl->form = new OVFormQt(this);
    impl->form->setObjectName(QStringLiteral("promptForm"));
    impl->form->setDialog(this);
    for (int i = 0; i < query->getPromptCount(); ++i) {
        const OVQueryPrompt* prompt = query->getPrompt(i);
        impl->form->addItem(new OVFormItemQt(prompt->getTitle(), prompt->getValue(), false));
    }
    impl->form->layoutItems();
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(impl->form);
    body->addStretch(1);
    layout->addLayout(body, 1);
    auto* buttons = new OVButtonBoxQt(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    buttons->setTouchBox(touchBox);
    buttons->addOkCancel(this, &OVQueryFormQt::ok_pressed, this, &OVQueryFormQt::cancel_pressed);
    // Connected after the fields have been filled, so their starting values do not come back
    // through form_changed.
    connect(impl->form, &OVFormQt::value_changed, this, &OVQueryFormQt::form_changed);
    finishSetup();
}

OVQueryFormQt::~OVQueryFormQt() = default;

std::ostream& OVQueryFormQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryFormQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

OVFormQt* OVQueryFormQt::form() const
{
    return impl->form;
}

void OVQueryFormQt::form_changed(const QString& field, const QString& value)
{
    // The prompt is looked up again by the field's name on each change; a name that matches no
    // prompt is ignored.
    if (OVQueryPrompt* prompt = impl->m_query->findPrompt(field.toStdString()))
        prompt->setValue(value.toStdString());
}

void OVQueryFormQt::ok_pressed()
{
    // The expansion comes before closeDialog, so when it fails the dialog stays open and the
    // values can be corrected.
    OV_SLOT({
        OV_CHECK(impl->m_query->expandPrompts());
        return closeDialog(OVErrC_ok, false);
    });
}

void OVQueryFormQt::cancel_pressed()
{
    // Prompt values already stored by form_changed are not put back here.
    closeDialog(OVErrC_okCancel, false);
}

} // namespace Omvari

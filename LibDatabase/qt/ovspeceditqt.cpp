// The object spec editor.
#include "LibDatabase/qt/ovspeceditqt.h"

#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <QLineEdit>
#include <QTextEdit>

namespace Omvari {

namespace {

// Fits the general schema editor to an object spec: the slots pass text changes on to the base
// class, while the overrides read, write and build the held spec.
const OVSchemaEditQt::Texts specTexts = { "OVSpecEditQt", "Edit Object Spec", "specNameField",
    "specDetails", "There is an error in this spec (see build results).", "Edit objectspec" };

} // namespace

OVSpecEditQt::OVSpecEditQt(OVDatabase* database, OVObjectSpec* spec, QWidget* parent)
    : OVSchemaEditQt(database, spec, specTexts, parent)
    , m_spec(spec)
{
    // Filling waits until m_spec is set and the base constructor is done, since virtual calls made
    // there would not reach this class's overrides. The connections follow the fill, so they do
    // not report the first texts as changes.
    fillFields();
    connect(
        nameField(), &QLineEdit::textChanged, this, &OVSpecEditQt::on_specNameField_textChanged);
    connect(textField(), &QTextEdit::textChanged, this, &OVSpecEditQt::on_specDetails_textChanged);
}

OVSpecEditQt::~OVSpecEditQt() = default;

int OVSpecEditQt::buildSpec()
{
    return build();
}

void OVSpecEditQt::on_specNameField_textChanged(const QString& text)
{
    nameChanged(text);
}

void OVSpecEditQt::on_specDetails_textChanged()
{
    textChanged();
}

// The build goes through the database, and line is handed on for it to report a position in the
// text.
int OVSpecEditQt::runBuild(int* line)
{
    return database()->resolveSpecInheritance(m_spec, line);
}

std::string OVSpecEditQt::editedName() const
{
    return m_spec->getName();
}

std::string OVSpecEditQt::editedText() const
{
    return m_spec->getText();
}

void OVSpecEditQt::setEditedName(const std::string& name)
{
    m_spec->setName(name);
}

void OVSpecEditQt::setEditedText(const std::string& text)
{
    m_spec->setText(text);
}

} // namespace Omvari

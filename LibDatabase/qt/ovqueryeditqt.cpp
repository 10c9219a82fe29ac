// The stored query editor.
#include "LibDatabase/qt/ovqueryeditqt.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/spec/ovquery.h"

#include <QLineEdit>
#include <QTextEdit>

namespace Omvari {

namespace {

const OVSchemaEditQt::Texts queryTexts = { "OVQueryEditQt", "Edit Query", "queryNameField",
    "queryDetails", "There is an error in this query (see build results).", "Edit objectquery" };

// The range texts of query's text as it stands, read apart from the query, which keeps its lists
// and prompts and tells no one; none when the text does not parse.
std::vector<std::string> heldRangesOf(const OVQuery& query)
{
    OVQuery apart;
    apart.setText(query.getText());
    if (!isError(apart.parse(false)))
        return apart.rangeTexts();
    OVError::instance()->popPendingError();
    return {};
}

} // namespace

OVQueryEditQt::OVQueryEditQt(OVDatabase* database, OVQuery* spec, QWidget* parent)
    : OVSchemaEditQt(database, spec, queryTexts, parent)
    , m_query(spec)
    , m_heldRanges(heldRangesOf(*spec))
{
    fillFields();
    connect(
        nameField(), &QLineEdit::textChanged, this, &OVQueryEditQt::on_queryNameField_textChanged);
    connect(
        textField(), &QTextEdit::textChanged, this, &OVQueryEditQt::on_queryDetails_textChanged);
}

OVQueryEditQt::~OVQueryEditQt() = default;

int OVQueryEditQt::buildQuery()
{
    return build();
}

void OVQueryEditQt::on_queryNameField_textChanged(const QString& text)
{
    nameChanged(text);
}

void OVQueryEditQt::on_queryDetails_textChanged()
{
    textChanged();
}

int OVQueryEditQt::runBuild(int* line)
{
    // A range typed is read as typed; one the query held is kept as it was read.
    const int status = m_query->parse(false, line);
    return isError(status) ? status : m_query->checkTypedRanges(m_heldRanges);
}

std::string OVQueryEditQt::editedName() const
{
    return m_query->getName();
}

std::string OVQueryEditQt::editedText() const
{
    return m_query->getText();
}

void OVQueryEditQt::setEditedName(const std::string& name)
{
    m_query->setName(name);
}

void OVQueryEditQt::setEditedText(const std::string& text)
{
    m_query->setText(text);
}

} // namespace Omvari

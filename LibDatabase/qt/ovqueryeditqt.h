// OVQueryEditQt: the editor of a stored query's name and text.
#pragma once

#include "LibDatabase/qt/ovschemaeditqt.h"

#include <string>
#include <vector>

namespace Omvari {

class OVQuery;

// The query's test build parses it afresh, its old prompts discarded.  What the user typed is
// read as typed; a range the query held when the editor opened is kept as it was read.
class OVQueryEditQt : public OVSchemaEditQt
{
    Q_OBJECT

public:
    OVQueryEditQt(OVDatabase* database, OVQuery* query, QWidget* parent = nullptr);
    ~OVQueryEditQt() override;

    int buildQuery();

public slots:
    void on_queryNameField_textChanged(const QString& text);
    void on_queryDetails_textChanged();

protected:
    int runBuild(int* line) override;
    std::string editedName() const override;
    std::string editedText() const override;
    void setEditedName(const std::string& name) override;
    void setEditedText(const std::string& text) override;

private:
    OVQuery* m_query; // in the database, which owns it
    std::vector<std::string> m_heldRanges; // the range texts of the query as opened
};

} // namespace Omvari

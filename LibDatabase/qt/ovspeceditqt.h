// OVSpecEditQt: the editor of an object spec's name and source text.
#pragma once

#include "LibDatabase/qt/ovschemaeditqt.h"

namespace Omvari {

class OVObjectSpec;

// The spec's test build compiles it with what it inherits.
class OVSpecEditQt : public OVSchemaEditQt
{
    Q_OBJECT

public:
    OVSpecEditQt(OVDatabase* database, OVObjectSpec* spec, QWidget* parent = nullptr);
    ~OVSpecEditQt() override;

    int buildSpec();

public slots:
    void on_specNameField_textChanged(const QString& text);
    void on_specDetails_textChanged();

protected:
    int runBuild(int* line) override;
    std::string editedName() const override;
    std::string editedText() const override;
    void setEditedName(const std::string& name) override;
    void setEditedText(const std::string& text) override;

private:
    OVObjectSpec* m_spec; // in the database, which owns it
};

} // namespace Omvari

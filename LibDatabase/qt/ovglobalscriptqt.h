// OVGlobalScriptQt: the dialog of the scripts that belong to the plan itself.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

namespace Omvari {

class OVButtonBoxQt;
class OVDatabase;
class OVScriptListQt;

// The script list over the database's own stored object.  There is no
// Cancel: each change acts at once, and closing keeps them all.
class OVGlobalScriptQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit OVGlobalScriptQt(QWidget* parent = nullptr);
    ~OVGlobalScriptQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    static int showGlobalScripts(OVDatabase* database, QWidget* parent);
    int setDatabase(OVDatabase* database);

    OVScriptListQt* scriptList() const;

public slots:
    void close_pressed();

private:
    OVButtonBoxQt* m_touchBox; // the touch bar
    OVScriptListQt* m_scriptList;
    OVButtonBoxQt* m_buttonBox;
};

} // namespace Omvari

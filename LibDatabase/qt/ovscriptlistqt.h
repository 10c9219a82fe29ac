// OVScriptListQt: the user scripts of one stored object and the scripts of its entry type.
#pragma once

#include "LibGui/qt/kernel/ovwindowqt.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace Omvari {

class OVDatabase;
class OVDBObject;
class OVObjectSpec;
class OVTreeWidgetQt;

// Item ids are the scripts' indexes in their lists, rebuilt at every
// refresh.  User scripts are added, edited and deleted here; the entry
// type's scripts open read-only.  Nothing is committed: the owner stores
// the object.
class OVScriptListQt : public QWidget, public OVWindowQt
{
    Q_OBJECT

public:
    explicit OVScriptListQt(QWidget* parent = nullptr);
    ~OVScriptListQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Neither is owned; the caller refreshes.  OVErrC_ok.
    int setObject(OVDatabase* database, OVDBObject* object);
    int refresh();

    OVTreeWidgetQt* userScriptList() const;
    OVTreeWidgetQt* specScriptList() const;

public slots:
    void on_addScriptButton_pressed();
    void on_editScriptButton_pressed();
    void on_deleteScriptButton_pressed();
    void user_id_activated(int id);
    void spec_id_activated(int id);

private:
    void buildForm();
    void setUpLists();
    // The selected user script's index, or -1.
    int selectedIndex() const;
    // editScript then refresh, under the slot rule.
    void edit(int index, bool userScript);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

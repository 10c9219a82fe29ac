// ResourcesQt: the dialog that lists the plan's people and adds, edits and
// deletes them.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

namespace Omvari {

class Diary;
class OVTreeWidgetQt;
class Resource;
template <class T> class OVPtrArray;

// The people the product lets the user manage, from the window data's hook
// (the plan's first resource when there is no window data); not owned.
void listManagedResources(Diary& diary, OVPtrArray<Resource>& out);

// The id of the list's first selected row as the user sees it now; -1 for none.
int firstSelectedId(OVTreeWidgetQt* list);

// Lists the hook's resources by name with their dates.  Every change is made
// by the resource dialog or by the plan's deletion, each its own undo step.
class ResourcesQt : public OVDialogQt
{
    Q_OBJECT

public:
    ResourcesQt(Diary* diary, QWidget* parent);
    ~ResourcesQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens the dialog modally; OVErrC_ok, or the failing result traced.
    static int run(Diary* diary, QWidget* parent);

    int load() override;

    OVTreeWidgetQt* resourceList() const;

public slots:
    // Refused with an information box once the list holds as many people as
    // the planner schedules.
    void add_pressed();
    void edit_pressed();
    void delete_pressed();
    void close_pressed();
    void person_activated(int id);
    void time_pressed();

private:
    void buildForm();
    // Edits the resource of the id (none: nothing), then reloads.
    int editResource(int id);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

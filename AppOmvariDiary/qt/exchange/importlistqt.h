// ImportListQt: the plan's saved import templates, to add, edit, delete and run.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

namespace Omvari {

class Diary;
class ImportTasks;
class OVTreeWidgetQt;

// A row's id is the template's index in the plan's list, so a delete
// renumbers the rows after it.  A run commits its own transaction and takes
// back everything on a failure; the dialog adds only the completion message.
class ImportListQt : public OVDialogQt
{
    Q_OBJECT

public:
    // The plan is not owned.
    explicit ImportListQt(Diary* plan, QWidget* parent = nullptr);
    ~ImportListQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // An empty name opens the dialog; a name runs the first template of
    // that name without a dialog, and a name no template has is a user
    // error, so that a mistyped name is never taken for a done import.
    static int run(Diary* plan, const std::string& name, QWidget* parent);

    int load() override;

    void add_pressed();
    void edit_pressed();
    void delete_pressed();
    void import_pressed();

    OVTreeWidgetQt* importList() const;

private:
    // Runs the template on the plan and asks for its new dates without delay.
    static int importWith(Diary& plan, ImportTasks& tasks);
    // The first selected template's index; -1 for none.
    int selectedIndex() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

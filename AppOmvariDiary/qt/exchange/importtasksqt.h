// ImportTasksQt: the dialog that defines one saved import of tasks from a CSV file.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QCheckBox;

namespace Omvari {

class Diary;
class ImportTasks;
class OVComboBoxQt;
class OVLineEditQt;

// Edits a copy of the plan's template at an index (outside the list: a new
// one); only OK stores it back, at its place or appended, and marks the
// plan changed so that saving and autosave keep it.
class ImportTasksQt : public OVDialogQt
{
    Q_OBJECT

public:
    // The plan is not owned.
    ImportTasksQt(Diary* plan, int index, QWidget* parent = nullptr);
    ~ImportTasksQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Shows the dialog modally; OVErrC_ok once it has closed, however.
    static int run(Diary* plan, int index, QWidget* parent);

    int load() override;
    int apply(bool final) override;
    // A container's accept stores nothing: only OK does.
    int acceptDialog() override;

    const ImportTasks& importTasks() const;
    OVLineEditQt* nameField() const;
    OVLineEditQt* filenameField() const;
    OVLineEditQt* importField() const;
    OVComboBoxQt* typeCombo() const;
    // The five switches in form order.
    QCheckBox* checkBox(int index) const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void import_browse();
    void importto_selected(int id);
    void browse_file();

private:
    void setupForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

// OVSpecListQt: the schema dialog listing the plan's object specs and queries with their source.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QTreeWidgetItem;

namespace Omvari {

class OVDatabase;
class OVSlotQt;
class OVTreeWidgetQt;

// Entries "OS: " + spec name and "Q: " + query name, sorted, each carrying
// the object's id.  Wider than 700 pixels list and details sit side by
// side; narrower, the dialog shows either the list (with Build and Apply)
// or the selected entry's details (with Clone, Edit and Delete).  The
// arrangement follows loads, selections and closing the details, not
// resizes.
class OVSpecListQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVSpecListQt(OVDatabase* database, QWidget* parent = nullptr);
    ~OVSpecListQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens the dialog modally on the heap, spec specId selected (-1: none);
    // its end goes to target.
    static int run(OVDatabase* database, int specId, const OVSlotQt& target, QWidget* parent);

    void setUpButtons();
    // Selects the spec and lists its scripts' errors in the build results.
    int showSpec(int specId);
    int load() override;
    int showDetails();
    int arrangeViews();

    OVTreeWidgetQt* specList() const;
    const std::string& latestCompile() const;

signals:
    void specs_applied();

public slots:
    void import_pressed();
    void export_pressed();
    void close_pressed();
    void add_pressed();
    void add_spec_pressed();
    void add_query_pressed();
    void clone_pressed();
    void delete_pressed();
    void edit_pressed();
    void build_pressed();
    void apple_pressed();
    void selection_changed();
    void on_specList_itemActivated(QTreeWidgetItem* item);
    void edit_completed(int id);
    void build_close_pressed();
    void details_close_pressed();

private:
    void buildForm();
    // Opens the matching editor on an object already in edit.
    int openEditor(int id);
    int selectedId() const;
    void showBuildResults();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

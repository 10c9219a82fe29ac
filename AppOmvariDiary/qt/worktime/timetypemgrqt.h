// TimeTypeMgrQt: the dialog that lists the plan's time types to add, rename and delete them.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

namespace Omvari {

class Diary;
class OVTreeWidgetQt;

// Keeps no copy of the time types: each change is committed as it is made
// and the list is refilled from the plan after it.  A type still in use is
// never deleted here.
class TimeTypeMgrQt : public OVDialogQt
{
    Q_OBJECT

public:
    TimeTypeMgrQt(Diary* diary, QWidget* parent = nullptr);
    ~TimeTypeMgrQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Refills the list, sorted by name.
    int load() override;

    // Opens the dialog modally; OVErrC_ok once it has closed.
    static int run(Diary* diary, QWidget* parent);

    OVTreeWidgetQt* timeTypeList() const;

public slots:
    void add_pressed();
    void edit_pressed();
    void delete_pressed();
    void close_pressed();

private:
    void buildForm();
    int selectedId() const;
    int deleteSelected();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

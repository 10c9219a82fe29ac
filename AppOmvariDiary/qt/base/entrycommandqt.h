// EntryCommandQt: the strip of an entry's commands under the details panel, kept hidden.
#pragma once

#include "LibGui/qt/kernel/ovwidgetqt.h"

#include <memory>

namespace Omvari {

class Diary;
class OVButtonBoxQt;
class OVIdList;
class OVTreeWidgetQt;

// The window puts its command actions into the bar and reads the list's
// selection as the selected commands.  Nothing fills the list, so the strip
// hides itself whenever it is loaded with a plan.
class EntryCommandQt : public OVWidgetQt
{
    Q_OBJECT

public:
    explicit EntryCommandQt(QWidget* parent = nullptr);
    ~EntryCommandQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    void setEntry(Diary* plan, int entryId);
    OVButtonBoxQt* buttonBox() const;
    OVTreeWidgetQt* commandList() const;
    const OVIdList& selectedCommands() const;

signals:
    void update_display_needed();
    void update_toolbar_needed();

public slots:
    void command_selected();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

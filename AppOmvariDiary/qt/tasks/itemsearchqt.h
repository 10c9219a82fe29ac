// ItemSearchQt: the dialog in which the user picks one entry of the plan from its tree.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <vector>

class QPushButton;
class QTextBrowser;

namespace Omvari {

class Diary;
class DiaryEntry;
class DiaryQtData;
class DiaryTreeQt;
class OVSlotQt;

// The result is the chosen entry's id, or -1 for none, handed over through
// finished_closing(int) on every way out: OK, Cancel, Escape and the frame.
// An entry the caller named as not allowed is refused and the dialog stays.
class ItemSearchQt : public OVDialogQt
{
    Q_OBJECT

public:
    // Neither plan nor data is owned.
    ItemSearchQt(Diary* plan, DiaryQtData* data, const std::vector<int>& notAllowed,
        QWidget* parent = nullptr);
    ~ItemSearchQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Connects finished_closing(int) to result, then the modal run.
    static int run(Diary* plan, DiaryQtData* data, const std::vector<int>& notAllowed,
        const OVSlotQt& result, QWidget* parent);

    int load() override;
    // Closes with -1: finished_closing(int) must carry an id, never a status.
    int cancelDialog() override;
    // The selected entry's page, built whether or not it is on view.
    int showDetails();
    // Opens entry and its whole subtree at the next fill.
    void expandEntry(DiaryEntry* entry);

    DiaryTreeQt* itemList() const;
    QTextBrowser* itemDetails() const;
    QPushButton* showButton() const;

public slots:
    void refresh_display();
    void item_selected();
    void ok_pressed();
    void cancel_pressed();
    void show_pressed();
    void expand_pressed();

private:
    int selectedId() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

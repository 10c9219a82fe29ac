// DiaryTreeQt: the plan's entries as an expandable tree of display columns.
#pragma once

#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <memory>
#include <vector>

namespace Omvari {

class Diary;
class DiaryEntry;
class DiaryQtData;

// Children are built only under expanded rows; a collapsed row with
// children shows the arrow alone, and expanding it by hand asks the owner,
// queued, for the refill that adds them.  Rows the program opened (to show
// a selection made elsewhere) are remembered apart from those the user
// opened, so that the next selection can close them again; a row the user
// opens by hand is the user's from then on, and no selection closes it.
// A refill keeps the current row in view when it was in view before, so
// that rows moving or opening above it never leave another row under the
// user's pointer and keys.
class DiaryTreeQt : public OVTreeWidgetQt
{
    Q_OBJECT

public:
    explicit DiaryTreeQt(QWidget* parent = nullptr);
    ~DiaryTreeQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Display column ids (0 to 8) in the tree's column order; reset empties
    // the list first.  The header changes at updateHeader.
    void addColumn(int columnId, bool reset);
    const std::vector<int>& columns() const;
    void updateHeader();

    // Brings every row up to date with the plan; a given selection replaces the tree's own, with
    // current as its current entry (OVTreeWidgetQt::keepSelection).  Rows whose entry is still
    // shown stay and change only where their texts, icons, colours or children changed; the
    // result is the tree a fill of an empty widget gives.  A fill that fails still ends, so the
    // tree keeps reporting the user's clicks.
    int fillTree(Diary& plan, const DiaryQtData& data, const OVIdList* selection = nullptr,
        const OVIdSeq& current = OVIdSeq(-1, -1));

    void setSystemExpanded(int id, bool on);
    // Whether the program, not the user, opened the row of id.
    bool isSystemExpanded(int id) const;
    // programOnly: closes only the rows setSystemExpanded opened.
    void clearExpanded(bool programOnly);
    // The next fill scrolls to the first selected row.
    void setScrollSelected();

signals:
    void refreshDisplay();

protected:
    // A viewport made smaller (a bar shown above the tree) keeps the current row in view.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rows under parent (the top level when null) become one per entry,
    // in the entries' order.
    int syncRows(QTreeWidgetItem* parent, const std::vector<DiaryEntry*>& entries, Diary& plan,
        const DiaryQtData& data);
    int updateRow(DiaryEntry& entry, QTreeWidgetItem& row, Diary& plan, const DiaryQtData& data);
    void moveRow(QTreeWidgetItem* parent, QTreeWidgetItem* row, int position);
    // The id of the current row when any of it shows in the viewport, else -1.
    int currentIdInView() const;
    // Shows the row of id in the viewport, scrolling as little as it takes.
    void keepInView(int id);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

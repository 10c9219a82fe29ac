// TaskListQt: an entry set as headings and entry rows with icon, title and date.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>

class QTreeWidgetItem;

namespace Omvari {

class Diary;
class DiaryQtData;
class EntrySet;
class OVIdList;
class OVIdSeq;
class OVTreeWidgetQt;

// Titled sets become heading rows (id -1), their entries rows under them,
// nested sets headings under the parent heading.  The panel hides itself
// while its set is empty.  A row is activated once per double click.
class TaskListQt : public QWidget
{
    Q_OBJECT

public:
    explicit TaskListQt(QWidget* parent = nullptr);
    ~TaskListQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void setTitle(const std::string& title);
    // A fill that fails still ends: the rows so far stay and the list's
    // signals come back.
    int setEntrySet(Diary& plan, const DiaryQtData& data, EntrySet& set);
    // A selection made elsewhere: its rows highlighted, under the headings too, and the row of
    // current the current one, now or at the next fill (OVTreeWidgetQt::showSelection); emits
    // nothing.  Ids and current as the list has them change nothing.
    void selectIds(const OVIdList& ids, const OVIdSeq& current);

    OVTreeWidgetQt* taskList() const;
    const OVIdList& selectedIds() const;

signals:
    void selected(const Omvari::OVIdList& selected);
    // The keys or a drag moved the highlight; selected is the rows highlighted now, the
    // current one first.
    void highlight_moved(const Omvari::OVIdList& selected);
    void display_selected();
    void context_menu(int id, QPoint pos, QWidget* widget);
    void edit(int id);
    void refresh();

public slots:
    void selection_changed();
    void selection_moved();
    void item_activated(QTreeWidgetItem* item, int column);
    void context_requested(QPoint pos);

private:
    int addSet(Diary& plan, const DiaryQtData& data, EntrySet& set, QTreeWidgetItem* parent);
    void addEntryRow(Diary& plan, const DiaryQtData& data, int id, QTreeWidgetItem* parent);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

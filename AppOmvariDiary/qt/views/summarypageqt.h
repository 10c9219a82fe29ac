// SummaryPageQt: the summary tab: how well the user's work is under control, and what is due.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>

class QFrame;
class QLabel;

namespace Omvari {

class Diary;
class DiaryDisplay;
class DiaryQtData;
class OVCalendar;
class OVIdList;
class OVIdSeq;
class TaskListQt;

// Reads "Loading..." on yellow until the first refresh.  The task list's
// signals reach the window under the page's own names.
class SummaryPageQt : public QWidget
{
    Q_OBJECT

public:
    explicit SummaryPageQt(QWidget* parent = nullptr);
    ~SummaryPageQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Once: each call connects the task list again.
    int connectTaskList();
    // A failed summary leaves the page as it was.
    int refreshSummary(Diary& plan, const DiaryDisplay& display, const DiaryQtData& data,
        const OVCalendar& calendar);
    // The window's selection highlighted in the list, current its current row (TaskListQt).
    void selectIds(const OVIdList& ids, const OVIdSeq& current);

    // The score box and the advice for a control percentage (0 to 100).
    void showScore(double percentage, const std::string& advice);
    // 0 red at 0 %, 120 green at 100 %, truncated.
    static int scoreHue(double percentage);

    TaskListQt* taskList() const;
    QLabel* percentLabel() const;
    QLabel* statusLabel() const;
    QFrame* percentFrame() const;

signals:
    void selected(const Omvari::OVIdList& selected);
    // The task list's highlight moved by keys or a drag.
    void highlight_moved(const Omvari::OVIdList& selected);
    void display_selected();
    void context_menu(int id, QPoint pos, QWidget* widget);
    void edit(int id);
    void refresh();
    void create_child_id(int id);

public slots:
    void list_selection(const Omvari::OVIdList& selected);
    void context_requested(int id, QPoint pos, QWidget* widget);
    void edit_item(int id);
    void do_refresh();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari

// SummaryPageQt: the main window's summary of the current user's work.
#pragma once

#include <QWidget>

class QPoint;

namespace Omvari {

class OVIdList;

class SummaryPageQt : public QWidget
{
    Q_OBJECT

public:
    explicit SummaryPageQt(QWidget* parent = nullptr);
    ~SummaryPageQt() override;

signals:
    void selected(const Omvari::OVIdList& selected);
    void display_selected();
    void context_menu(int id, const QPoint& point, QWidget* widget);
    void edit(int id);
    void refresh();
    void create_child_id(int id);
};

} // namespace Omvari

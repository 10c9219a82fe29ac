// ProjectViewQt: the main window's report of projects and people.
#pragma once

#include <QWidget>

namespace Omvari {

class ProjectViewQt : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectViewQt(QWidget* parent = nullptr);
    ~ProjectViewQt() override;

signals:
    void selectId(int id);
};

} // namespace Omvari

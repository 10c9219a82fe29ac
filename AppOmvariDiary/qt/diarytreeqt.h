// DiaryTreeQt: the main window's tree of the plan's entries.
#pragma once

#include "LibGui/qt/widgets/ovtreewidgetqt.h"

namespace Omvari {

class DiaryTreeQt : public OVTreeWidgetQt
{
    Q_OBJECT

public:
    explicit DiaryTreeQt(QWidget* parent = nullptr);
    ~DiaryTreeQt() override;

signals:
    void refreshDisplay();
};

} // namespace Omvari

// EntryDetailsQt: the panel beside the main window's views that shows the selected entry.
#pragma once

#include "LibGui/qt/kernel/ovwidgetqt.h"

namespace Omvari {

class OVIdList;

class EntryDetailsQt : public OVWidgetQt
{
    Q_OBJECT

public:
    explicit EntryDetailsQt(QWidget* parent = nullptr);
    ~EntryDetailsQt() override;

signals:
    void id_selected(const Omvari::OVIdList& selected);
    void update_display_needed();
    void update_toolbar_needed();
    void close_details();
};

} // namespace Omvari

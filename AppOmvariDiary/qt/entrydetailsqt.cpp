// EntryDetailsQt: the panel beside the main window's views that shows the selected entry.
#include "AppOmvariDiary/qt/entrydetailsqt.h"

#include "LibObject/object/ovidlist.h"

namespace Omvari {

EntryDetailsQt::EntryDetailsQt(QWidget* parent)
    : OVWidgetQt(parent)
{
}

EntryDetailsQt::~EntryDetailsQt() = default;

} // namespace Omvari

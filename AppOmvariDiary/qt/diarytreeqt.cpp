// DiaryTreeQt: the main window's tree of the plan's entries.
#include "AppOmvariDiary/qt/diarytreeqt.h"

namespace Omvari {

DiaryTreeQt::DiaryTreeQt(QWidget* parent)
    : OVTreeWidgetQt(parent)
{
}

DiaryTreeQt::~DiaryTreeQt() = default;

} // namespace Omvari

// ProjectViewQt: the main window's report of projects and people.
#include "AppOmvariDiary/qt/projectviewqt.h"

namespace Omvari {

ProjectViewQt::ProjectViewQt(QWidget* parent)
    : QWidget(parent)
{
}

ProjectViewQt::~ProjectViewQt() = default;

} // namespace Omvari

// SummaryPageQt: the main window's summary of the current user's work.
#include "AppOmvariDiary/qt/summarypageqt.h"

#include "LibObject/object/ovidlist.h"

namespace Omvari {

SummaryPageQt::SummaryPageQt(QWidget* parent)
    : QWidget(parent)
{
}

SummaryPageQt::~SummaryPageQt() = default;

} // namespace Omvari

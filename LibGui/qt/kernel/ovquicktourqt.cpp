// The quick tour's installation point.
#include "LibGui/qt/kernel/ovquicktourqt.h"

namespace Omvari {

namespace {
OVQuickTourQt* s_tour = nullptr;
} // namespace

OVQuickTourQt::~OVQuickTourQt()
{
    if (s_tour == this)
        s_tour = nullptr;
}

OVQuickTourQt* OVQuickTourQt::instance()
{
    return s_tour;
}

void OVQuickTourQt::install(OVQuickTourQt* tour)
{
    s_tour = tour;
}

} // namespace Omvari

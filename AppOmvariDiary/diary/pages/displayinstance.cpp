// DiaryDisplay as an object: the plan it presents and the process-wide instance.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/pages/displayimpl.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"

namespace Omvari {

namespace {

// Set and read on the GUI thread only.
DiaryDisplay* g_instance = nullptr;

} // namespace

DiaryDisplay::DiaryDisplay(Diary* diary)
    : impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    setInstance(this);
}

DiaryDisplay::~DiaryDisplay()
{
    if (g_instance == this)
        g_instance = nullptr;
}

DiaryDisplay* DiaryDisplay::instance()
{
    return g_instance;
}

void DiaryDisplay::setInstance(DiaryDisplay* display)
{
    if (!g_instance)
        g_instance = display;
}

std::ostream& DiaryDisplay::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryDisplay", os, indent);
    d.addObject("impl->m_diary", impl->m_diary);
    return os;
}

} // namespace Omvari

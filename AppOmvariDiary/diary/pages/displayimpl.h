// The private record of DiaryDisplay, shared by its page files.
#pragma once

#include "AppOmvariDiary/diary/display/diarydisplay.h"

namespace Omvari {

struct DiaryDisplay::Impl
{
    Diary* m_diary = nullptr; // the plan shown; not owned
};

} // namespace Omvari

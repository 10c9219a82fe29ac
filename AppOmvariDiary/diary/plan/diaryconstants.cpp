// The planner's icon-name table.
#include "AppOmvariDiary/diary/plan/diaryconstants.h"

namespace Omvari {

std::array<std::string, IconSlotCount>& diaryIconNames()
{
    static std::array<std::string, IconSlotCount> names;
    return names;
}

} // namespace Omvari

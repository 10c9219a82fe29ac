// DiaryMainQt: the greeting of a new plan's first display, which names the plan's owner.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/welcomeqt.h"
#include "LibCore/error/overror.h"

#include <string>

namespace Omvari {

namespace {

std::string ownerName(Diary& plan)
{
    const Resource* owner = plan.getResourceCount() > 0 ? plan.getResourceAt(0) : nullptr;
    return owner ? owner->getName() : std::string();
}

} // namespace

int DiaryMainQt::showWelcome()
{
    const std::string before = ownerName(*m_diary);
    OV_CHECK(WelcomeQt::run(m_diary, window()));
    // Stored with the plan, so a plan greets once whichever way the welcome
    // was closed; in place, so that no undo brings the greeting back.
    if (!m_diary->getSettings().isSetUp()) {
        OV_CHECK(m_diary->commitRefusedStep());
        m_diary->getSettings().setSetUp(true);
        OV_CHECK(m_diary->commitInPlace());
    }
    if (m_diary->getResourceCount() == 0 || ownerName(*m_diary) == before)
        return OVErrC_ok;
    // Whoever names the owner here is the one at the keyboard.
    m_qtData->setUser(m_diary->getResourceAt(0)->getId());
    return OVErrC_ok;
}

} // namespace Omvari

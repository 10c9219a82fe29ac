// The platform queries of the toolkit.
#include "LibGui/qt/touch/ovtouchmode.h"

// Defined only by test executables, so that the touch paths can be run
// there; every other program leaves it undefined and stays on the desktop.
extern "C" bool ovTouchModeTestSwitch() __attribute__((weak));

namespace Omvari {

bool isTouchMode()
{
    return ovTouchModeTestSwitch != nullptr && ovTouchModeTestSwitch();
}

bool isOkBeforeCancel()
{
    return true;
}

} // namespace Omvari

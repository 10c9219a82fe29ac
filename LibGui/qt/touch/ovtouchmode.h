// Platform queries that choose between the desktop and the touch behaviour.
#pragma once

namespace Omvari {

// Whether the touch behaviour runs (pages in a page stack, gestures, nested
// event loops).  False on the desktop platform this program is built for; no
// setting, option or environment variable changes it.
bool isTouchMode();

// Whether OK stands before Cancel in a row of buttons: true on this platform.
bool isOkBeforeCancel();

} // namespace Omvari

// How every Qt slot of the system ends: failures shown, fatal ones end the loop.
#pragma once

#include <functional>
#include <string>

namespace Omvari {

// Ends the Qt event loop with code, or with the status of the newest pending
// error when code is negative; answers the code used.
int exitOnFatal(int code);

// The slot-ending rule for a status a slot's work answered (already traced):
// a fatal status ends the event loop; any other error runs the pending
// error's delayed handlers (the error message box), which end the loop only
// when their answer is fatal, and the error is then dropped, having been
// shown.  Answers the status.
int endSlot(int status);

// Runs a slot's work and ends it by the rule above.  Nothing thrown leaves:
// an OVErrDetails is traced and its pending status used, any other exception
// becomes an internal error.  location is where the slot is (OV_HERE).
int runSlot(const std::string& location, const std::function<int()>& work);

} // namespace Omvari

// Runs a statement block as a slot's work: OV_SLOT({ OV_CHECK(doIt()); return 0; });
#define OV_SLOT(...) (::Omvari::runSlot(OV_HERE, [&]() -> int __VA_ARGS__))

// RecalcNeed and RecalcRun: what a recalculation request makes due and where its run takes place.
#pragma once

namespace Omvari {

// What a recalculation request makes due; the needs combine with |.
enum RecalcNeed : unsigned {
    RecalcAvailability = 1, // the resources' availability
    RecalcTimeSlots = 2, // the entries' time slots
    RecalcCalendar = 4, // the calendar pages
};

// Where the recalculation that a request asks for runs: on the plan's
// worker after the deferral, or at once on the GUI thread.
enum class RecalcRun {
    Background,
    Foreground,
};

} // namespace Omvari

// RepeatKind: the kinds of entry whose every occurrence counts, where the others give one.
#pragma once

namespace Omvari {

// The kinds combine with |; a kind left out gives its current occurrence only.
enum RepeatKind : unsigned {
    RepeatAppointments = 1,
    RepeatTasks = 2,
};

} // namespace Omvari

// How long a GUI test waits for a window to be shown before taking it as hung.
#pragma once

namespace OvTest {

// Far above what a window takes to show on a slow, busy machine under Xvfb: a
// wait gives up only when the program hangs, never because the machine is slow.
constexpr int windowHangGuardMs = 10 * 60 * 1000;

} // namespace OvTest

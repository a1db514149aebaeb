#pragma once
#include <cstdint>
#include <functional>

// The stations of a network game wait for each other by polling, on the window thread, what the
// middleware's and the lobby's threads write: every 10 ms until done() holds or ms have passed.
// With a resend, it runs at once and again whenever more than resendMs have passed since its last
// run, so that a station that missed a message hears it again. True when done() held.
bool NetWaitFor(const std::function<bool()>& done, int32_t ms, const std::function<void()>& resend = nullptr,
                int32_t resendMs = 0);

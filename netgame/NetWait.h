#pragma once
#include <cstdint>
#include <functional>

// The stations of a network game wait for each other on the window thread for what the
// middleware's and the lobby's threads write. Those threads call NetWaitWake() once they have
// written, and a waiting station tests done() again at once: until it holds or ms have passed.
// With a resend, it runs at once and again whenever more than resendMs have passed since its last
// run, so that a station that missed a message hears it again. True when done() held.
bool NetWaitFor(const std::function<bool()>& done, int32_t ms, const std::function<void()>& resend = nullptr,
                int32_t resendMs = 0);

// What the waits of the thread that calls this do every kNetWaitShowMs while they wait: the race's
// start shows its loading screen again, so that a window uncovered during a wait of many seconds
// shows it rather than whatever lay over it. Null: nothing, as before any is given.
constexpr int32_t kNetWaitShowMs = 250;
void NetWaitShowing(void (*show)());

// Wakes every NetWaitFor to test its condition again; for the threads that change what a wait tests.
void NetWaitWake();

// The NetWaitFor that runs now, or else the next to begin, ends as its bound would unless its
// condition holds when it tests it next; the waits after it run their own time. For the tests that
// play a wait that runs out without spending its time.
void NetWaitRunOut();

// Wakes the waits as it goes out of scope: for a callback with many ways out.
struct NetWaitWaker {
  NetWaitWaker() = default;
  NetWaitWaker(const NetWaitWaker&) = delete;
  NetWaitWaker& operator=(const NetWaitWaker&) = delete;
  ~NetWaitWaker() { NetWaitWake(); }
};

#pragma once

namespace os {
struct Message;
}

// Turns the message loop until the quit message arrives and returns its exit code. Whenever no
// message waits and the game does not stand still without the focus, one frame runs.
int MessageLoop();

// Whether the loop, with no message waiting, waits for one rather than run a frame: without the
// focus a race stands still, its picture drawn again only when the window asks for it, but for a
// network race, which the other stations play on. The menus and a race's loading go on without the
// focus, their clocks held: a copy started behind another window shows its intro and its menus.
bool StandsStillWithoutFocus();

// What the window does with one message: a closed window ends the game, focus changes pause
// and resume its clocks.
void WndProc(const os::Message& message);

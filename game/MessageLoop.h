#pragma once

namespace os {
struct Message;
}

// Turns the message loop until the quit message arrives and returns its exit code. Whenever no
// message waits and the window has the focus, one frame runs.
int MessageLoop();

// What the window does with one message: a closed window ends the game, focus changes pause
// and resume its clocks.
void WndProc(const os::Message& message);

#pragma once

// The program's entry: when another copy runs it shows "Skyvolta 3 is already running..." and
// stops; otherwise it finds the data, opens the window, starts the game and turns the message
// loop. Returns the exit code: the loop's code, or 1 when start-up fails (after one line on
// standard error).
int WinMain(int previousInstance);

#pragma once

// The client size the window opens at: the player's last size when it fits the display, else the
// largest of the game's 4:3 shape that fits in about 80 % of the display (640 x 480 when the
// display does not tell its size).
void ChooseWindowSize(int displayWidth, int displayHeight, int savedWidth, int savedHeight, int* width, int* height);

// Shows the window as the chosen mode and settings want it: full screen in an exclusive mode, over
// the desktop when the player left it so, else a window of ChooseWindowSize in the middle of the
// display.
void PlaceWindow();

// F11 and Alt+Enter: full screen over the desktop from a window, a window from any full screen.
// The choice is kept in the player's config.ini for the next start.
void ToggleFullScreen();

// Takes the window's drawable size after a change and tells the renderer.
void TakeDrawableSize();

// Keeps the window's size (when it is a window) in the player's config.ini for the next start.
void RememberWindow();

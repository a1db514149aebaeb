#pragma once
#include <string>
#include <vector>

// What the player is told of something that went wrong while the game goes on (a file that could
// not be read or written): one line on standard error at once, and the same line on screen once,
// for as long as the menus show it; a line still waiting to be shown is not queued again. Texts
// are UTF-8.
void TellPlayer(const std::string& line);

// One line on standard error alone, for what the player or whoever runs the game should know but
// the screen already tells (a network game's end) or need not show.
void SayOnStandardError(const std::string& line);

// The lines told and not yet shown on screen, oldest first.
const std::vector<std::string>& PendingNotices();

// Drops the oldest pending line, once the screen has shown it.
void DropOldestNotice();

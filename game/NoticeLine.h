#pragma once

// The menus' line for what the player was told (TellPlayer): the oldest pending notice stands at
// the foot of the screen for a few seconds from the first picture that shows it, then the next.
// Queues it with this picture's texts, in as many lines as the screen's width asks.
void QueueNoticeLine();

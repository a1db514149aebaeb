#pragma once

// The debug display switch (frames per second, profiling and debug texts): on at program start,
// set from Game.ini's DisplayInfo on the first frame.
extern int gDisplayInfo;

#pragma once

// Where the main archive is opened and where the cut-scene videos are found. Both are
// relative to the data root unless start-up found them on a disc.
extern char gDataArchivePath[256];
extern char gVideoPath[256];

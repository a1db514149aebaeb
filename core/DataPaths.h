#pragma once

// Where the main archive is opened and where the cut-scene videos are found. Both are
// relative to the data root unless start-up found them on a disc.
extern char gDataArchivePath[256];
extern char gVideoPath[256];
// The local folder of the videos; only gVideoPath moves to a disc.
inline constexpr const char* kLocalVideoFolder = "VIDEOS\\";

// Decides both paths: local when "VIDEOS\sequence01.wmv" is here; otherwise the first mounted
// disc that holds the main archive gives the video folder, and the archive too when there is no
// local copy.
void FindDataPaths();

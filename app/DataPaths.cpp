/*
 * Holds the default paths in writable buffers of 256 bytes, NUL included.
 */
#include "app/DataPaths.h"

char gDataArchivePath[256] = "BIGFILES\\DATA.BFZ";
char gVideoPath[256] = "VIDEOS\\";

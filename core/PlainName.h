#pragma once

// Names that arrive from data, scripts or the network and become part of a path: only plain
// file names pass (not empty, no separator, no drive, no "..").
bool IsPlainName(const char* name);

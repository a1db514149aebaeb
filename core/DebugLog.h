#pragma once

// The debug log: printf-style, silent unless a sink is installed or the build enables it.
void DebugLogInit();
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugMessageBox(const char* caption, const char* text, unsigned flags);
void DebugErrorWithName(const char* caption, const char* text);

#pragma once

// The program's string resources and the numbers of its other resources.
constexpr int IDS_APP_TITLE = 103;
constexpr int IDI_SKYVOLTA3 = 107;
constexpr int IDC_SKYVOLTA3 = 109;
constexpr int IDC_ACCELERATORS = 134;
constexpr int IDM_ESCAPE = 32771;

// Copies the string resource into buffer (at most size - 1 characters and a NUL); returns its
// length, 0 for an unknown id.
int LoadStringResource(int id, char* buffer, int size);

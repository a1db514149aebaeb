#pragma once
#include <cstdint>

// The script function that opens a popup, also called by the race frame for the pause popup:
// opens INTERFACES\<name>.MGR with the value unless there is no menu interface or a popup is
// open; the entity whose script runs gets the popup's result when it closes.
void StartPopup(const char* name, int32_t value);

#include "frontend/TInterfaceMenu.h"

TInterfaceMenu* gTInterfaceMenu = nullptr;

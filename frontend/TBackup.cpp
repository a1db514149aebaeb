#include "frontend/TBackup.h"

TBackup* gTBackup = nullptr;

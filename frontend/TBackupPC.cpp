#include "frontend/TBackupPC.h"

int TBackupPC::Init() { return 1; }

#pragma once
#include "frontend/TBackup.h"

// The saved data kept in files under "SAVE\".
class TBackupPC : public TBackup {
 public:
  // Files need no preparing: 1.
  int Init() override;
};

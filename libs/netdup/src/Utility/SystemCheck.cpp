#include "Utility/SystemCheck.h"

#include "Utility/Trace.h"

bool SystemCheck(bool bCondition, const char* szExpression, const char* szFile, int iLine) {
  if (!bCondition) Trace::GetInstance()->Output(1, "%s : System check failed (%s, #%d)", szExpression, szFile, iLine);
  return bCondition;
}

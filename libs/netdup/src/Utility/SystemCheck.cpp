/*
 * Hands its condition back so that callers can branch on it, tracing the expression's text when it
 * is false.
 */
#include "Utility/SystemCheck.h"

#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

bool SystemCheck(bool bCondition, const char* szExpression, const char* szFile, int iLine) {
  if (!bCondition) Trace::GetInstance()->Output(TRACE_ERRORS, "%s : System check failed (%s, #%d)", szExpression, szFile, iLine);
  return bCondition;
}

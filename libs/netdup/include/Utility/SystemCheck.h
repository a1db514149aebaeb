#pragma once

// An invariant of the middleware: when it does not hold, one line is traced and the caller goes on.
bool SystemCheck(bool bCondition, const char* szExpression, const char* szFile, int iLine);

// Every check names the invariant in the middleware's own words, the text its failed line shows; a check
// whose failed branch is itself the finding says "false".
#define SYSTEMCHECK(condition, text) SystemCheck(static_cast<bool>(condition), text, __FILE_NAME__, __LINE__)

#pragma once

// An invariant of the middleware: when it does not hold, one line is traced and the caller goes on.
bool SystemCheck(bool bCondition, const char* szExpression, const char* szFile, int iLine);

#define SYSTEMCHECK(condition) SystemCheck(static_cast<bool>(condition), #condition, __FILE_NAME__, __LINE__)
// A check whose text is given, for the places where the failed branch itself is the finding.
#define SYSTEMCHECK_TEXT(condition, text) SystemCheck(static_cast<bool>(condition), text, __FILE_NAME__, __LINE__)

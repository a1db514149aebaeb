#pragma once
#include <cstdint>
#include <exception>

// What a handler learns of an exception thrown by user code.
struct ExceptionRecord {
  std::exception_ptr pException;
  std::uint32_t ulCode;  // the SystemError's code, else SYSTEMERROR_GEN_INTERNAL_EXCEPTION
  const char* szContext;
};

// At most one handler is installed; the stock one traces the context of the exception.
class ExceptionHandler {
 public:
  virtual ~ExceptionHandler() = default;
  virtual void HandleException(const ExceptionRecord& erRecord);

  static bool Install(ExceptionHandler* pHandler);
  static ExceptionHandler* Uninstall();
};

enum class ExceptionDecision { CONTINUE_SEARCH, EXECUTE_HANDLER };

// Decides what becomes of an exception thrown by a call into user code.
ExceptionDecision UserCallbackExceptionFilter(const char* szClassName, const char* szCallbackName,
                                              std::exception_ptr pException, bool bHandle);

// Turned off, for every thread, once the store starts clearing itself at shutdown; turned on again when
// the middleware starts.
void DisableExceptionTracing();
void DisableExceptionPropagation();
void EnableExceptionTracingAndPropagation();

// Runs a call into user code inside the guard. Returns false when the call was abandoned because
// of an exception that the guard handled; an exception the filter lets pass is rethrown.
template <class F>
bool GuardUserCallback(const char* szClassName, const char* szCallbackName, bool bHandle, F&& fCall) {
  try {
    fCall();
    return true;
  } catch (...) {
    if (UserCallbackExceptionFilter(szClassName, szCallbackName, std::current_exception(), bHandle) ==
        ExceptionDecision::CONTINUE_SEARCH)
      throw;
    return false;
  }
}

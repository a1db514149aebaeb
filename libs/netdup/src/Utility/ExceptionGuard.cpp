/*
 * Decides what becomes of an exception caught around a user callback. The filter traces it, gives
 * it to the one installed handler if the caller allows that, and otherwise lets the propagation
 * flag choose between passing it on and ending it there. The handler pointer and both flags are
 * process-wide atomics, so they can change while other threads are filtering.
 */
#include "Utility/ExceptionGuard.h"

#include <atomic>
#include <cstdio>

#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

std::atomic<ExceptionHandler*> s_pHandler{nullptr};
std::atomic<bool> s_bTraceExceptions{true};
std::atomic<bool> s_bPropagateExceptions{true};

// Rethrowing is the way to get at the type behind an exception_ptr. Anything that isn't a
// SystemError gets the general internal exception code.
std::uint32_t CodeOf(const std::exception_ptr& pException) {
  try {
    std::rethrow_exception(pException);
  } catch (const SystemError& seError) {
    return seError.GetCode();
  } catch (...) {
    return SYSTEMERROR_GEN_INTERNAL_EXCEPTION;
  }
}

}  // namespace

void ExceptionHandler::HandleException(const ExceptionRecord& erRecord) {
  Trace::GetInstance()->Output(TRACE_ERRORS, "Exception in context of: %s", erRecord.szContext);
}

bool ExceptionHandler::Install(ExceptionHandler* pHandler) {
  ExceptionHandler* pNone = nullptr;
  // Succeeds only while no handler is set, so a second one is refused until Uninstall has emptied
  // the place.
  if (!s_pHandler.compare_exchange_strong(pNone, pHandler)) {
    SystemError::SetLast(SYSTEMERROR_GEN_MULTIPLE_HANDLERS);
    return false;
  }
  return true;
}

ExceptionHandler* ExceptionHandler::Uninstall() { return s_pHandler.exchange(nullptr); }

void DisableExceptionTracing() { s_bTraceExceptions = false; }

void DisableExceptionPropagation() { s_bPropagateExceptions = false; }

void EnableExceptionTracingAndPropagation() {
  s_bTraceExceptions = true;
  s_bPropagateExceptions = true;
}

ExceptionDecision UserCallbackExceptionFilter(const char* szClassName, const char* szCallbackName,
                                              std::exception_ptr pException, bool bHandle) {
  char szContext[256];
  std::snprintf(szContext, sizeof szContext, "%s::%s", szClassName, szCallbackName);
  if (s_bTraceExceptions) Trace::GetInstance()->Output(TRACE_ERRORS, "SYSTEM EXCEPTION in context <%s>", szContext);
  // Read once, so that an Uninstall between the test and the call can't turn the pointer into
  // null.
  ExceptionHandler* pHandler = s_pHandler;
  if (pHandler != nullptr && bHandle) {
    pHandler->HandleException({pException, CodeOf(pException), szContext});
    return ExceptionDecision::EXECUTE_HANDLER;
  }
  return s_bPropagateExceptions ? ExceptionDecision::CONTINUE_SEARCH : ExceptionDecision::EXECUTE_HANDLER;
}

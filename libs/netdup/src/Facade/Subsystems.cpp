#include "Facade/Subsystems.h"

#include <cstdlib>

#include "Utility/CounterManager.h"
#include "Utility/ErrorTextTable.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemError.h"
#include "Utility/TaskScheduler.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


// Written on the game's thread only, as the facade is built and deleted.
UtilitySubsystem* s_poUtilitySubsystem = nullptr;

}  // namespace

UtilitySubsystem::UtilitySubsystem() {
  // The platform's part: its error texts, the local clock and the C library's random seed.
  Trace::GetInstance()->Output(TRACE_CREATION, "Platform Created");
  ErrorTextTable::Register(&ErrorTextTable::s_etPlatform, SYSTEMERROR_FACILITY_GEN);
  LocalClock::GetInstance();
  std::srand(static_cast<unsigned>(LocalClock::ReadCounter() & 0xFFFFFFFFu));
  Trace::GetInstance()->Output(TRACE_CREATION, "UtilitySubsystem Created");
  s_poUtilitySubsystem = this;
  // A previous run's leave turned them off as its store cleared itself.
  EnableExceptionTracingAndPropagation();
  m_pScheduler = new TaskScheduler();
  m_pCounters = new CounterManager(m_pScheduler);
}

UtilitySubsystem::~UtilitySubsystem() {
  delete m_pCounters;
  delete m_pScheduler;
  if (s_poUtilitySubsystem == this) s_poUtilitySubsystem = nullptr;
  // The local clock stays: times already taken from it must keep their meaning if a facade comes back.
  ErrorTextTable::Unregister(SYSTEMERROR_FACILITY_GEN);
}

UtilitySubsystem* UtilitySubsystem::GetInstance() {
  if (s_poUtilitySubsystem == nullptr) throw SystemError(SYSTEMERROR_FACADE_NOT_INITIALIZED);
  return s_poUtilitySubsystem;
}

TaskScheduler* UtilitySubsystem::GetTaskScheduler() { return GetInstance()->m_pScheduler; }

DCSubsystem::DCSubsystem() {
  Trace::GetInstance()->Output(TRACE_CREATION, "DCSubsystem Created");
  ErrorTextTable::Register(&ErrorTextTable::s_etCluster, SYSTEMERROR_FACILITY_DC);
  LocalClock::GetInstance();
}

DCSubsystem::~DCSubsystem() { ErrorTextTable::Unregister(SYSTEMERROR_FACILITY_DC); }

ObjDupSubsystem::ObjDupSubsystem() { ErrorTextTable::Register(&ErrorTextTable::s_etObjDup, SYSTEMERROR_FACILITY_OBJDUP); }

ObjDupSubsystem::~ObjDupSubsystem() { ErrorTextTable::Unregister(SYSTEMERROR_FACILITY_OBJDUP); }

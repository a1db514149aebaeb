#pragma once

class CounterManager;
class TaskScheduler;

// The utility layer's process-wide objects: the local clock, the task scheduler and the counters.
// Exists while a facade does; asking for it otherwise throws SYSTEMERROR_FACADE_NOT_INITIALIZED.
class UtilitySubsystem {
 public:
  UtilitySubsystem();
  ~UtilitySubsystem();
  UtilitySubsystem(const UtilitySubsystem&) = delete;
  UtilitySubsystem& operator=(const UtilitySubsystem&) = delete;

  static UtilitySubsystem* GetInstance();
  static TaskScheduler* GetTaskScheduler();

 private:
  TaskScheduler* m_pScheduler = nullptr;
  CounterManager* m_pCounters = nullptr;
};

// The cluster layer's error texts and the local clock it reads.
class DCSubsystem {
 public:
  DCSubsystem();
  ~DCSubsystem();
  DCSubsystem(const DCSubsystem&) = delete;
  DCSubsystem& operator=(const DCSubsystem&) = delete;
};

// The object-duplication layer's error texts.
class ObjDupSubsystem {
 public:
  ObjDupSubsystem();
  ~ObjDupSubsystem();
  ObjDupSubsystem(const ObjDupSubsystem&) = delete;
  ObjDupSubsystem& operator=(const ObjDupSubsystem&) = delete;
};

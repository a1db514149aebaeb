#pragma once
#include <cstdint>
#include <memory>
#include <string>

class RateCounter;

// The counters of one dataset class, by its name: updates asked for ("Update"), updates that reached at
// least one station ("UpdateSent") and messages sent ("UpdateMsgSent"), each per sampling period.
// Registered when a class with the dataset is declared, unregistered when the class table is destroyed.
class DataSetPerfCounters {
 public:
  enum : std::uint32_t { COUNTER_UPDATE = 0, COUNTER_UPDATE_SENT = 1, COUNTER_UPDATE_MSG_SENT = 2, NB_COUNTERS = 3 };

  explicit DataSetPerfCounters(const char* szName);
  ~DataSetPerfCounters();
  DataSetPerfCounters(const DataSetPerfCounters&) = delete;
  DataSetPerfCounters& operator=(const DataSetPerfCounters&) = delete;

  // The counters of that dataset name, made on first use.
  static DataSetPerfCounters* Get(const char* szName);
  // Unregisters every dataset's counters.
  static void UnregisterAll();

  // Registering twice, or unregistering what is not registered, is a failed check.
  void Register();
  void Unregister();
  bool IsRegistered() const { return m_bRegistered; }
  // One update asked for, and the messages it sent.
  void CountUpdate(std::uint32_t ulMessagesSent);
  // A value of one counter: kind 1 current, 2 average, 3 minimum, 4 maximum, 5 total. Out of range:
  // "parameter out of range" and 0; kind 0 is a failed check and 0.
  std::uint32_t GetValue(std::uint32_t ulCounter, std::uint32_t ulKind) const;
  // Traces the three counters whatever their trace level.
  void TraceAll();
  // Running value, average, total and samplings of the three counters to 0; the last period's value and
  // the bounds stay.
  void ResetAll();
  const char* GetName() const { return m_strName.c_str(); }

 private:
  std::string m_strName;
  std::unique_ptr<RateCounter> m_apCounters[NB_COUNTERS];
  bool m_bRegistered = false;
};

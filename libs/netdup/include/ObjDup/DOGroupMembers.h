#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "ObjDup/DOHandle.h"

class Message;

// The members of a group: handles kept in ascending order, with a log of the changes made since the last
// update. An update sends the log, or the whole vector once the log is not shorter than the vector; a
// duplica applies what it receives after the changes it logged itself.
class DOGroupMembers {
 public:
  enum ChangeKind : std::uint8_t {
    CHANGE_APPEND = 8,
    CHANGE_REMOVE_LAST = 10,
    CHANGE_INSERT = 11,
    CHANGE_INSERT_SEVERAL = 12,
    CHANGE_NONE = 13,
    CHANGE_ERASE = 14,
    CHANGE_CLEAR = 15,
    CHANGE_SET = 16,
  };
  struct Change {
    std::uint8_t ucKind;
    std::uint32_t ulIndex;
    DOHandle dohValue;
    std::uint32_t ulCount;
    bool operator==(const Change&) const = default;
  };
  // Bytes of one change record on the wire: kind, index, value, count.
  static constexpr std::uint32_t CHANGE_WIRE_SIZE = 13;
  // What a peer may make a group hold: far beyond any session, far below what exhausts memory.
  static constexpr std::uint32_t MAX_MEMBERS = 1u << 20;

  void Add(DOHandle dohMember);
  bool Remove(DOHandle dohMember);
  // Walks from the start; each element read is left as the pending access.
  bool Find(DOHandle dohMember, std::size_t* puiPosition = nullptr);
  // A writable member: whatever it holds at the next change or update is logged as a set.
  DOHandle& At(std::size_t uiIndex);
  // A read through a position: marks the element as the pending access without settling the previous one.
  DOHandle Read(std::size_t uiIndex);

  std::size_t GetSize() const { return m_vMembers.size(); }
  const std::vector<DOHandle>& GetMembers() const { return m_vMembers; }
  const std::deque<Change>& GetLog() const { return m_dqLog; }
  bool IsSorted() const { return m_bIsSorted; }
  void SetKeepSorted(bool bKeepSorted) { m_bKeepSorted = bKeepSorted; }
  bool HasPendingAccess() const { return m_ucPendingKind != 0; }
  int GetPendingIndex() const { return m_iPendingOpIndex; }

  // The update's form: byte 0 and the log, or byte 1 and the whole vector (always for discovery).
  void Write(Message& oMessage, bool bForceFull);
  // Reads either form and applies the log. False when the bytes are short, a count overruns them or a
  // change does not fit the vector; the members are then as far as the valid changes took them.
  bool Read(Message& oMessage);
  // Applies the logged changes, oldest first; stops at the first change that is unknown or out of range.
  bool ApplyLog();
  bool Equals(const DOGroupMembers& other) const { return m_vMembers == other.m_vMembers; }

 private:
  static constexpr std::uint8_t PENDING_AT_INDEX = 17;

  bool LogTooLong() const;
  bool SettlePendingAccess();
  void Log(std::uint8_t ucKind, std::uint32_t ulIndex, DOHandle dohValue);
  void EraseAt(std::size_t uiPosition);
  bool ReadLog(Message& oMessage);
  bool ReadFull(Message& oMessage);
  bool ApplyChange(const Change& change);

  std::deque<Change> m_dqLog;
  bool m_bDeltasAllowed = true;
  std::uint8_t m_ucPendingKind = 0;
  int m_iPendingOpIndex = -1;
  std::vector<DOHandle> m_vMembers;
  bool m_bKeepSorted = true;
  bool m_bIsSorted = true;
};

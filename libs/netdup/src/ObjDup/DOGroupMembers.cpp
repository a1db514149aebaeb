/*
 * Keeps a group's member handles together with a log of the changes made to them, so that an
 * update can send the changes instead of the whole list. Adding and removing log a record; Write
 * sends either the log or the full list, marked by a leading byte, and clears the log. Read takes
 * either form and replays logged records in order. An element handed out by reference can change
 * unseen, so its index is kept and its value is logged at a later settling.
 */
#include "ObjDup/DOGroupMembers.h"

#include "ObjDup/MessageBounds.h"
#include "Utility/SystemCheck.h"

void DOGroupMembers::Log(std::uint8_t ucKind, std::uint32_t ulIndex, DOHandle dohValue) {
  m_dqLog.push_back({ucKind, ulIndex, dohValue, 1});
}

bool DOGroupMembers::SettlePendingAccess() {
  if (m_ucPendingKind == PENDING_AT_INDEX) {
    SYSTEMCHECK(m_iPendingOpIndex != -1, "m_iPendingOpIndex!=-1");
    if (m_iPendingOpIndex >= 0 && std::size_t(m_iPendingOpIndex) < m_vMembers.size())
      Log(CHANGE_SET, std::uint32_t(m_iPendingOpIndex), m_vMembers[std::size_t(m_iPendingOpIndex)]);
  }
  m_ucPendingKind = 0;
  m_iPendingOpIndex = -1;
  return true;
}

DOHandle DOGroupMembers::Read(std::size_t uiIndex) {
  m_ucPendingKind = PENDING_AT_INDEX;
  m_iPendingOpIndex = int(uiIndex);
  return m_vMembers[uiIndex];
}

DOHandle& DOGroupMembers::At(std::size_t uiIndex) {
  SettlePendingAccess();
  m_ucPendingKind = PENDING_AT_INDEX;
  m_iPendingOpIndex = int(uiIndex);
  return m_vMembers[uiIndex];
}

bool DOGroupMembers::Find(DOHandle dohMember, std::size_t* puiPosition) {
  for (std::size_t ui = 0; ui < m_vMembers.size(); ++ui) {
    if (Read(ui) == dohMember) {
      if (puiPosition != nullptr) *puiPosition = ui;
      return true;
    }
  }
  return false;
}

void DOGroupMembers::Add(DOHandle dohMember) {
  if (m_bKeepSorted) {
    std::size_t uiPosition = 0;
    while (uiPosition < m_vMembers.size() && Read(uiPosition).GetValue() < dohMember.GetValue()) ++uiPosition;
    SettlePendingAccess();
    m_vMembers.insert(m_vMembers.begin() + std::ptrdiff_t(uiPosition), dohMember);
    // Insert records hold the position plus one. Adding 20 to a sorted 10, 30 stops at position 1
    // and logs index 2; ApplyChange takes the one off and inserts at 1 as well.
    Log(CHANGE_INSERT, std::uint32_t(uiPosition + 1), dohMember);
  } else {
    SettlePendingAccess();
    m_vMembers.push_back(dohMember);
    Log(CHANGE_APPEND, 0, dohMember);
    m_bIsSorted = false;
  }
  SYSTEMCHECK(Find(dohMember), "Find(hNewDO)");
}

void DOGroupMembers::EraseAt(std::size_t uiPosition) {
  // Settled first, because the pending index refers to positions before the erase shifts them.
  SettlePendingAccess();
  m_vMembers.erase(m_vMembers.begin() + std::ptrdiff_t(uiPosition));
  Log(CHANGE_ERASE, std::uint32_t(uiPosition), INVALID_DOHANDLE);
}

bool DOGroupMembers::Remove(DOHandle dohMember) {
  std::size_t uiPosition = 0;
  if (!Find(dohMember, &uiPosition)) return false;
  EraseAt(uiPosition);
  return true;
}

bool DOGroupMembers::LogTooLong() const {
  // With 3 members, a log of 2 records may be sent, but one of 3 gives way to the full list. A
  // list without allocated storage also goes in full.
  return m_vMembers.capacity() == 0 || m_dqLog.size() >= m_vMembers.size();
}

void DOGroupMembers::Write(Message& oMessage, bool bForceFull) {
  if (LogTooLong() || bForceFull) m_bDeltasAllowed = false;
  if (m_bDeltasAllowed) {
    SettlePendingAccess();
    oMessage.AddUChar(0);
    oMessage.AddULong(std::uint32_t(m_dqLog.size()));
    for (const Change& change : m_dqLog) {
      oMessage.AddUChar(change.ucKind);
      oMessage.AddULong(change.ulIndex);
      change.dohValue.Write(oMessage);
      oMessage.AddULong(change.ulCount);
    }
  } else {
    oMessage.AddUChar(1);
    oMessage.AddULong(std::uint32_t(m_vMembers.size()));
    for (DOHandle dohMember : m_vMembers) dohMember.Write(oMessage);
  }
  m_dqLog.clear();
  // A forced write drops the log but leaves deltas off, so the next ordinary write is full too. A
  // receiver that did not get the forced one would otherwise miss the dropped changes.
  if (bForceFull) {
    m_ucPendingKind = 0;
    m_iPendingOpIndex = -1;
  } else {
    m_bDeltasAllowed = true;
    m_ucPendingKind = 0;
  }
}

bool DOGroupMembers::ReadLog(Message& oMessage) {
  std::uint32_t ulCount = 0;
  // Compared with the bytes left, so a count too large for the message is refused before a record
  // is read.
  if (!oMessage.ExtractULong(ulCount) || ulCount > GetUnreadSize(oMessage) / CHANGE_WIRE_SIZE) return false;
  for (std::uint32_t ul = 0; ul < ulCount; ++ul) {
    Change change{};
    std::uint32_t ulValue = 0;
    if (!oMessage.ExtractUChar(change.ucKind) || !oMessage.ExtractULong(change.ulIndex) ||
        !oMessage.ExtractULong(ulValue) || !oMessage.ExtractULong(change.ulCount))
      return false;
    change.dohValue = ulValue;
    m_dqLog.push_back(change);
  }
  return true;
}

bool DOGroupMembers::ReadFull(Message& oMessage) {
  std::uint32_t ulCount = 0;
  if (!oMessage.ExtractULong(ulCount) || ulCount > GetUnreadSize(oMessage) / 4 || ulCount > MAX_MEMBERS) return false;
  // Read into a separate vector, so a message cut short leaves the current members unchanged.
  std::vector<DOHandle> vMembers(ulCount);
  for (DOHandle& dohMember : vMembers)
    if (!dohMember.Read(oMessage)) return false;
  m_vMembers = std::move(vMembers);
  return true;
}

bool DOGroupMembers::Read(Message& oMessage) {
  std::uint8_t ucForm = 0;
  if (!oMessage.ExtractUChar(ucForm)) return false;
  bool bRead = true;
  if (ucForm == 0) bRead = ReadLog(oMessage);
  else if (ucForm == 1) bRead = ReadFull(oMessage);
  // A log cut short is not applied: its first records alone could leave the group out of step.
  if (!bRead) {
    m_dqLog.clear();
    return false;
  }
  // A change that does not fit is dropped with those after it, or it would refuse every later update.
  if (ApplyLog()) return true;
  m_dqLog.clear();
  return false;
}

// Returns false, with the list untouched, for a record that does not fit the list or is of an
// unknown kind.
bool DOGroupMembers::ApplyChange(const Change& change) {
  const std::size_t uiSize = m_vMembers.size();
  const auto at = [this](std::size_t ui) { return m_vMembers.begin() + std::ptrdiff_t(ui); };
  switch (change.ucKind) {
    case CHANGE_APPEND:
      if (uiSize >= MAX_MEMBERS) return false;
      m_vMembers.push_back(change.dohValue);
      return true;
    case CHANGE_REMOVE_LAST:
      if (uiSize == 0) return false;
      m_vMembers.pop_back();
      return true;
    case CHANGE_INSERT:
      // Index 0 is refused before the subtraction, which would wrap. An index of size plus one
      // inserts at the end.
      if (change.ulIndex == 0 || change.ulIndex - 1 > uiSize || uiSize >= MAX_MEMBERS) return false;
      m_vMembers.insert(at(change.ulIndex - 1), change.dohValue);
      return true;
    case CHANGE_INSERT_SEVERAL:
      // Here the index is the position just past the inserted run: index 5 with count 3 inserts at
      // 2 and fills 2 to 4. The size is compared with MAX_MEMBERS first so that the last
      // subtraction cannot wrap.
      if (change.ulCount > change.ulIndex || change.ulIndex - change.ulCount > uiSize ||
          uiSize > MAX_MEMBERS || change.ulCount > MAX_MEMBERS - uiSize)
        return false;
      m_vMembers.insert(at(change.ulIndex - change.ulCount), change.ulCount, change.dohValue);
      return true;
    case CHANGE_NONE:
      return true;
    case CHANGE_ERASE:
      if (change.ulIndex >= uiSize) return false;
      m_vMembers.erase(at(change.ulIndex));
      return true;
    case CHANGE_CLEAR:
      m_vMembers.clear();
      return true;
    case CHANGE_SET:
      if (change.ulIndex >= uiSize) return false;
      m_vMembers[change.ulIndex] = change.dohValue;
      return true;
    default:
      return false;
  }
}

bool DOGroupMembers::ApplyLog() {
  // Oldest first, as each index refers to the list left by the records before it. A record leaves
  // the log only once applied.
  while (!m_dqLog.empty()) {
    if (!ApplyChange(m_dqLog.front())) return false;
    m_dqLog.pop_front();
  }
  return true;
}

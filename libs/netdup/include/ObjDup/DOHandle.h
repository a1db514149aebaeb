#pragma once
#include <cstdint>

class Message;

// The name of a duplicated object on every station: its class ID in the top 10 bits, its object ID in the
// low 22. It travels as one 4-byte unsigned value.
class DOHandle {
 public:
  static constexpr std::uint32_t CLASSID_SHIFT = 22;
  static constexpr std::uint32_t OBJECTID_MASK = 0x3FFFFF;
  static constexpr std::uint32_t MAX_NB_CLASSID = 1024;
  // Class IDs below this one belong to the middleware's own classes.
  static constexpr std::uint32_t FIRST_USER_CLASSID = 7;

  constexpr DOHandle() = default;
  constexpr DOHandle(std::uint32_t ulValue) : m_ulValue(ulValue) {}
  static constexpr DOHandle Make(std::uint32_t ulClassID, std::uint32_t ulObjectID) {
    return DOHandle((ulClassID << CLASSID_SHIFT) | (ulObjectID & OBJECTID_MASK));
  }

  constexpr operator std::uint32_t() const { return m_ulValue; }
  constexpr std::uint32_t GetValue() const { return m_ulValue; }
  constexpr std::uint32_t GetClassID() const { return m_ulValue >> CLASSID_SHIFT; }
  constexpr std::uint32_t GetObjectID() const { return m_ulValue & OBJECTID_MASK; }
  constexpr bool HasClassID(std::uint32_t ulClassID) const { return GetClassID() == ulClassID; }
  constexpr bool IsCoreDO() const { return GetClassID() < FIRST_USER_CLASSID; }
  // Through the class table: the handle's class or one of its bases.
  bool IsAKindOf(std::uint32_t ulClassID) const;
  // One of the process's well-known handles.
  bool IsWellKnown() const;

  // A class ID out of range or an object ID beyond the mask is reported and leaves the handle unchanged.
  void SetClassID(std::uint32_t ulClassID);
  void SetObjectID(std::uint32_t ulObjectID);

  void Write(Message& oMessage) const;
  bool Read(Message& oMessage);

 private:
  std::uint32_t m_ulValue = 0;
};

inline constexpr DOHandle INVALID_DOHANDLE{};

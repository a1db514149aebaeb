#pragma once
#include <cstdint>

// Hands out IDs from one contiguous range. Not locked: its owners lock around it.
class IDGenerator {
 public:
  static constexpr std::uint32_t MAXID = 0xFFFFFFFE;

  void Init(std::uint32_t idFirst, std::uint32_t idLast);
  std::uint32_t GetNbAvailable() const { return m_idEnd - m_idNext; }
  // Gives nothing, with the warning SYSTEMERROR_GEN_OUT_OF_ID, when fewer IDs are left than asked for.
  bool Allocate(std::uint32_t uiCount, std::uint32_t& idFirst, std::uint32_t& idLast);
  bool AllocateOne(std::uint32_t& id);

 private:
  std::uint32_t m_idNext = 0;
  std::uint32_t m_idEnd = 0;
};

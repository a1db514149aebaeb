#pragma once
#include <cstdint>

// The texts of one facility's codes, by index. A facility's texts can be looked up only while its
// table is registered, that is while the subsystem that owns it exists.
class ErrorTextTable {
 public:
  static constexpr std::uint32_t NB_FACILITIES = 4;

  constexpr ErrorTextTable(const char* const* ppszTexts, std::uint32_t uiNbTexts)
      : m_ppszTexts(ppszTexts), m_uiNbTexts(uiNbTexts) {}

  // The text at an index, or null when the table has none there.
  const char* GetText(std::uint32_t uiIndex) const;

  static bool Register(const ErrorTextTable* pTable, std::uint32_t uiFacility);
  static void Unregister(std::uint32_t uiFacility);
  static const ErrorTextTable* GetRegistered(std::uint32_t uiFacility);

  // The stock tables of the four facilities.
  static const ErrorTextTable s_etPlatform;
  static const ErrorTextTable s_etNetwork;
  static const ErrorTextTable s_etCluster;
  static const ErrorTextTable s_etObjDup;

 private:
  const char* const* m_ppszTexts;
  std::uint32_t m_uiNbTexts;
};

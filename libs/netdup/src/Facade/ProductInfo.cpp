/*
 * Builds the version texts of a product from its numbers and edition; the build and full texts
 * extend GetVersionText, so a change to its format shows in all three.
 */
#include "Facade/ProductInfo.h"

#include <cstdio>

namespace {
constexpr std::size_t NAME_MAX_LENGTH = 127;
}

// Both strings must be non-null, since a std::string is built from each; a 200-character name
// keeps its first 127 characters.
ProductInfo::ProductInfo(const char* szName, std::uint16_t usMajor, std::uint16_t usMinor, const char* szEdition)
    : m_strName(std::string(szName).substr(0, NAME_MAX_LENGTH)),
      m_usMajor(usMajor),
      m_usMinor(usMinor),
      m_strEdition(szEdition) {}

std::string ProductInfo::GetVersionText() const {
  char szText[256];
  if (m_strEdition.empty())
    std::snprintf(szText, sizeof szText, "Version %d.%d", m_usMajor, m_usMinor);
  else
    std::snprintf(szText, sizeof szText, "Version %d.%d [%s]", m_usMajor, m_usMinor, m_strEdition.c_str());
  return szText;
}

std::string ProductInfo::GetBuildText() const { return GetVersionText() + " (Build " + std::to_string(BUILD) + ")"; }

std::string ProductInfo::GetFullText() const {
  return GetVersionText() + " (Build " + std::to_string(BUILD) + ", Ansi, Release)";
}

#pragma once
#include <cstdint>
#include <string>

// The kit's name, version and build, and the texts built from them.
class ProductInfo {
 public:
  static constexpr std::uint16_t BUILD = 415;
  static constexpr std::uint16_t BUILD_LOW = 1;

  ProductInfo() : ProductInfo("Sparrow Net Kit", 1, 0, "Generic Product") {}
  virtual ~ProductInfo() = default;

  virtual const char* GetName() const { return m_strName.c_str(); }
  std::uint16_t GetMajor() const { return m_usMajor; }
  std::uint16_t GetMinor() const { return m_usMinor; }
  std::uint32_t GetVersionWord() const { return std::uint32_t(m_usMajor) << 16 | m_usMinor; }
  std::uint32_t GetBuildWord() const { return std::uint32_t(BUILD) << 16 | BUILD_LOW; }
  // "Version 1.5", or "Version 1.0 [edition]" when there is an edition text.
  std::string GetVersionText() const;
  // "Version 1.5 (Build 415)".
  std::string GetBuildText() const;
  // "Version 1.5 (Build 415, Ansi, Release)".
  std::string GetFullText() const;

 protected:
  // The name is cut to 127 characters.
  ProductInfo(const char* szName, std::uint16_t usMajor, std::uint16_t usMinor, const char* szEdition);

 private:
  std::string m_strName;
  std::uint16_t m_usMajor;
  std::uint16_t m_usMinor;
  std::string m_strEdition;
};

class NetDupProductInfo : public ProductInfo {
 public:
  NetDupProductInfo() : ProductInfo("NetDup", 1, 5, "") {}
};

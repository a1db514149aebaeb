#pragma once
#include <cstdint>
#include <memory>

// The bytes of the packet encryption's key. Never traced.
class EncryptionKey {
 public:
  static constexpr std::uint32_t DEFAULT_SIZE = 5;

  // The deployment's default key (a network setting: every station that is to talk to another holds it).
  EncryptionKey();
  explicit EncryptionKey(std::uint32_t ulKeySize);
  EncryptionKey(const std::uint8_t* pBytes, std::uint32_t ulKeySize);

  // Null after a failed check beyond the key.
  std::uint8_t* At(std::uint32_t ulIndex);
  std::uint8_t At(std::uint32_t ulIndex) const;
  std::uint32_t GetSize() const { return m_ulKeySize; }

  static const std::uint8_t s_aucDefaultKey[DEFAULT_SIZE];

 private:
  std::unique_ptr<std::uint8_t[]> m_pKey;
  std::uint32_t m_ulKeySize;
};

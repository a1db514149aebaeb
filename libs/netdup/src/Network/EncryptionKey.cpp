/*
 * Owns a key of any length as a byte array, either zero-filled, copied from the caller or taken
 * from the built-in default, with checked access to each byte.
 */
#include "Network/EncryptionKey.h"

#include <cstring>

#include "Utility/SystemCheck.h"

const std::uint8_t EncryptionKey::s_aucDefaultKey[DEFAULT_SIZE] = {0x5B, 0xC1, 0x3E, 0x97, 0x24};

EncryptionKey::EncryptionKey() : EncryptionKey(s_aucDefaultKey, DEFAULT_SIZE) {}

EncryptionKey::EncryptionKey(std::uint32_t ulKeySize) : m_pKey(new std::uint8_t[ulKeySize]()), m_ulKeySize(ulKeySize) {}

EncryptionKey::EncryptionKey(const std::uint8_t* pBytes, std::uint32_t ulKeySize) : EncryptionKey(ulKeySize) {
  // With size 0 nothing is read, so pBytes may be null then.
  if (ulKeySize != 0) std::memcpy(m_pKey.get(), pBytes, ulKeySize);
}

std::uint8_t* EncryptionKey::At(std::uint32_t ulIndex) {
  if (!SYSTEMCHECK(ulIndex < m_ulKeySize, "ulIndex < m_ulKeySize")) return nullptr;
  return &m_pKey[ulIndex];
}

std::uint8_t EncryptionKey::At(std::uint32_t ulIndex) const {
  // A caller can't tell this 0 from a key byte of 0.
  if (!SYSTEMCHECK(ulIndex < m_ulKeySize, "ulIndex < m_ulKeySize")) return 0;
  return m_pKey[ulIndex];
}

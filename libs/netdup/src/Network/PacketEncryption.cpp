/*
 * Encrypts packet buffers in place or into a copy. The base class XORs each byte with a constant;
 * RC4Encryption passes the buffer to an RC4Engine, which prepares its table once per key and works
 * on a copy of it for each call.
 */
#include "Network/PacketEncryption.h"

#include <cstring>
#include <utility>

#include "Network/EncryptionKey.h"

void PacketEncryption::EncryptBuffer(Buffer& oBuffer) {
  std::uint8_t* pData = oBuffer.GetData();
  for (std::uint32_t ul = 0; ul < oBuffer.GetContentSize(); ++ul) pData[ul] ^= XOR_BYTE;
}

// XOR with the same byte undoes itself. Naming the class keeps this on the XOR version, whatever a
// derived class does.
void PacketEncryption::DecryptBuffer(Buffer& oBuffer) { PacketEncryption::EncryptBuffer(oBuffer); }

void PacketEncryption::EncryptCopy(const Buffer& oSource, Buffer& oDestination) {
  oDestination.CopyFrom(oSource);
  EncryptBuffer(oDestination);
}

void PacketEncryption::DecryptCopy(const Buffer& oSource, Buffer& oDestination) {
  oDestination.CopyFrom(oSource);
  DecryptBuffer(oDestination);
}

RC4Engine::RC4Engine(const EncryptionKey* pKey) { SetKey(pKey); }

// Keeps the pointer, so the key must outlive the engine, and changed key bytes take effect only
// through another call. A null or empty key leaves Encrypt without effect.
void RC4Engine::SetKey(const EncryptionKey* pKey) {
  ScopedCS lock(m_cs);
  m_pKey = pKey;
  for (int i = 0; i < 256; ++i) m_aucInitial[i] = std::uint8_t(i);
  const std::uint32_t ulSize = pKey != nullptr ? pKey->GetSize() : 0;
  if (ulSize == 0) return;
  std::uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // Short keys repeat: with 5 bytes, step 7 uses byte 2. The sum wraps modulo 256 by the cast.
    j = std::uint8_t(j + m_aucInitial[i] + pKey->At(std::uint32_t(i) % ulSize));
    std::swap(m_aucInitial[i], m_aucInitial[j]);
  }
}

void RC4Engine::Encrypt(std::uint8_t* pData, std::uint32_t ulLength) {
  ScopedCS lock(m_cs);
  if (m_pKey == nullptr || m_pKey->GetSize() == 0) return;
  // Each call restarts from the prepared table, so a packet can be decoded whatever was lost or
  // reordered before it.
  std::memcpy(m_aucState, m_aucInitial, sizeof m_aucState);
  std::uint8_t i = 0, j = 0;
  for (std::uint32_t ul = 0; ul < ulLength; ++ul) {
    i = std::uint8_t(i + 1);
    j = std::uint8_t(j + m_aucState[i]);
    std::swap(m_aucState[i], m_aucState[j]);
    pData[ul] ^= m_aucState[std::uint8_t(m_aucState[i] + m_aucState[j])];
  }
}

void RC4Encryption::EncryptBuffer(Buffer& oBuffer) { m_oEngine.Encrypt(oBuffer.GetData(), oBuffer.GetContentSize()); }

void RC4Encryption::DecryptBuffer(Buffer& oBuffer) { m_oEngine.Decrypt(oBuffer.GetData(), oBuffer.GetContentSize()); }

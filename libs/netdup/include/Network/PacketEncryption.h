#pragma once
#include <cstdint>

#include "Utility/Buffer.h"
#include "Utility/CriticalSection.h"

class EncryptionKey;

// Encrypts whole packets in place. This base XORs every byte with one fixed byte; RC4Encryption is the one
// the network uses.
class PacketEncryption {
 public:
  static constexpr std::uint8_t XOR_BYTE = 0xA5;

  virtual ~PacketEncryption() = default;
  virtual void SetKey(const EncryptionKey*) {}
  virtual void EncryptBuffer(Buffer& oBuffer);
  void EncryptCopy(const Buffer& oSource, Buffer& oDestination);
  virtual void DecryptBuffer(Buffer& oBuffer);
  void DecryptCopy(const Buffer& oSource, Buffer& oDestination);
};

// The RC4 stream cipher over a key. Every packet starts from the same keystream (a copy of the permutation
// the key schedule made), so packets may be decrypted in any order.
class RC4Engine {
 public:
  explicit RC4Engine(const EncryptionKey* pKey);
  virtual ~RC4Engine() = default;

  void SetKey(const EncryptionKey* pKey);
  virtual void Encrypt(std::uint8_t* pData, std::uint32_t ulLength);
  virtual void Decrypt(std::uint8_t* pData, std::uint32_t ulLength) { Encrypt(pData, ulLength); }

 private:
  const EncryptionKey* m_pKey = nullptr;
  std::uint8_t m_aucInitial[256];
  std::uint8_t m_aucState[256];
  CriticalSection m_cs;
};

class RC4Encryption : public PacketEncryption {
 public:
  explicit RC4Encryption(const EncryptionKey* pKey) : m_oEngine(pKey) {}

  void SetKey(const EncryptionKey* pKey) override { m_oEngine.SetKey(pKey); }
  void EncryptBuffer(Buffer& oBuffer) override;
  void DecryptBuffer(Buffer& oBuffer) override;

 private:
  RC4Engine m_oEngine;
};

// Reads arbitrary bytes as a received datagram, through the decoders a station may be set to use: every
// datagram is checked before use, so none may crash, read beyond its end, or parse into a packet whose
// length disagrees with its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "Network/EncryptionKey.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/UDPPacket.h"
#include "Network/UDPSocket.h"
#include "Network/UDPWindow.h"

std::vector<std::string> FuzzSeeds() {
  // A reliable data packet and a keep-alive as a station serialises them, plain (first byte 0).
  std::vector<std::string> seeds;
  Buffer* pPayload = new Buffer(16);
  pPayload->Write("hello", 5);
  PacketOut* apPackets[] = {new PacketOut(pPayload, true), new PacketOut(KEEPALIVE)};
  pPayload->Release();
  for (PacketOut* pPacket : apPackets) {
    Buffer oBytes(64);
    pPacket->Serialise(oBytes);
    seeds.push_back(std::string(1, '\0') +
                    std::string(reinterpret_cast<const char*>(oBytes.GetData()), oBytes.GetContentSize()));
    pPacket->Release();
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize) {
  static const EncryptionKey s_oKey;
  static RC4Encryption s_oRC4(&s_oKey);
  static LZSSCompression s_oLZSS;
  static LZRWCompression s_oLZRW;
  static SplayCompression s_oSplay;
  static PacketCompression* const s_apCompression[] = {nullptr, &s_oLZSS, &s_oLZRW, &s_oSplay};
  // The first byte chooses the decoders: bit 2 encryption, bits 0-1 the compression kind.
  if (uiSize == 0) return 0;
  PacketEncryption* pEncryption = (pData[0] & 4) != 0 ? &s_oRC4 : nullptr;
  PacketCompression* pCompression = s_apCompression[pData[0] & 3];
  Buffer* pDatagram = new Buffer(UDPPacket::DATAGRAM_SIZE);
  pDatagram->Write(pData + 1, std::uint32_t(uiSize - 1));
  PacketIn* pPacket = new PacketIn();
  if (UDPSocket::Decode(*pDatagram, *pPacket, pEncryption, pCompression)) {
    if (pPacket->GetLength() != UDPPacket::HEADER_SIZE + pPacket->GetPayload()->GetContentSize()) std::abort();
    // A reliable packet goes through the dispatch queue as the endpoint would put it.
    UDPDispatchQueue oQueue(64);
    oQueue.Insert(pPacket);
    while (PacketIn* p = oQueue.Pop()) oQueue.Remove(p);
  }
  pPacket->Release();
  pDatagram->Release();
  return 0;
}

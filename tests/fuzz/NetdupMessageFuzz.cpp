// Reads arbitrary bytes as a received message, with the reads chosen by the input too: every length in
// it is checked, so no read may leave the buffer or the destination, and no input may crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzTarget.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"

namespace {

void ReadOne(Message& oMessage, std::uint8_t ucOp) {
  const std::uint32_t ulCount = ucOp >> 4;
  switch (ucOp & 0x0F) {
    case 0: {
      char szSmall[8];
      if (oMessage.ExtractString(szSmall)) (void)std::strlen(szSmall);
      break;
    }
    case 1: {
      char szLarge[300];
      if (oMessage.ExtractString(szLarge)) (void)std::strlen(szLarge);
      break;
    }
    case 2: {
      std::uint32_t aul[16];
      oMessage.ExtractUIntArray(aul, ulCount);
      break;
    }
    case 3: {
      bool ab[16];
      if (oMessage.ExtractBoolArray(ab, ulCount))
        for (std::uint32_t ul = 0; ul < ulCount; ++ul) (void)(ab[ul] ? 1 : 0);
      break;
    }
    case 4: {
      Time at[16];
      oMessage.ExtractTimeArray(at, ulCount);
      break;
    }
    case 5: {
      double d;
      oMessage.ExtractDouble(d);
      break;
    }
    case 6: {
      std::uint16_t us;
      oMessage.ExtractUShort(us);
      break;
    }
    case 7: {
      std::uint8_t auc[16];
      oMessage.ExtractData(auc, ulCount);
      break;
    }
    case 8:
      oMessage.Rewind();
      break;
    default: {
      std::int64_t i64;
      oMessage.ExtractInt64(i64);
      break;
    }
  }
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  // Reads of a string, an array of three, a double, a short and a bool, over a message that holds them.
  Message oMessage;
  const std::uint32_t aul[3] = {1, 2, 3};
  oMessage.AddString("Pod").AddUIntArray(aul, 3).AddDouble(0.5).AddUShort(7).AddBool(true);
  oMessage.UpdateHeader();
  const Buffer& oBuffer = *oMessage.GetBuffer();
  const std::string ops = {char(5), char(0x01), char(0x32), char(0x05), char(0x06), char(0x13)};
  return {ops + std::string(reinterpret_cast<const char*>(oBuffer.GetData()), oBuffer.GetContentSize())};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize) {
  // The first byte says how many of the following bytes are reads; the rest is the message as received.
  if (uiSize == 0) return 0;
  const std::size_t uiOps = pData[0] % 32 < uiSize - 1 ? pData[0] % 32 : uiSize - 1;
  const std::uint8_t* pOps = pData + 1;
  const std::uint8_t* pBytes = pOps + uiOps;
  const std::size_t uiBytes = uiSize - 1 - uiOps;

  Buffer* pBuffer = new Buffer(16);
  pBuffer->Write(pBytes, std::uint32_t(uiBytes));
  {
    Message oMessage(pBuffer);
    (void)oMessage.GetHeaderLength();
    for (std::size_t ui = 0; ui < uiOps; ++ui) ReadOne(oMessage, pOps[ui]);
  }
  Buffer oCopy(*pBuffer);
  pBuffer->Release();
  oCopy.VerifyChecksum();
  return 0;
}

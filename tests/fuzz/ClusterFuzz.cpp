// Arbitrary bytes as what a peer sends before it is trusted: message parts for the assembler (the first
// byte cuts the input into parts of two senders), and every reassembled message read as each of the join
// messages, a network reference, a signature and an authentication record. No claim may crash or overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Cluster/ClusterSetupMessages.h"
#include "FuzzTarget.h"
#include "Network/MessageParts.h"
#include "Network/NetworkRef.h"
#include "Session/AuthenticationInfo.h"
#include "Session/NetworkSignature.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"

namespace {

void ReadAll(Buffer* pBuffer) {
  for (int iReader = 0; iReader < 6; ++iReader) {
    Message oMessage(pBuffer);
    oMessage.Rewind();
    NetworkRef oRef;
    AuthenticationInfo oAuthentication;
    NetworkSignature oSignature;
    std::uint32_t ul1 = 0, ul2 = 0;
    switch (iReader) {
      case 0: ReadJoinRequest(oMessage, oRef, oAuthentication); break;
      case 1: ReadJoinDenial(oMessage, ul1, oRef); break;
      case 2: ReadJoinAccept(oMessage, ul1, oRef, ul2); break;
      case 3: ReadAddNode(oMessage, oRef, ul1); break;
      case 4: oSignature.Read(oMessage); break;
      default: oAuthentication.Read(oMessage); break;
    }
  }
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  // A join accept and an added node as the cluster writes them, cut into parts of 64 bytes.
  std::vector<std::string> seeds;
  NetworkRef oRef;
  oRef.SetAddress("127.0.0.1");
  for (int i = 0; i < 2; ++i) {
    Message oMessage;
    if (i == 0) WriteJoinAccept(oMessage, 2, oRef, 1);
    else WriteAddNode(oMessage, oRef, 3);
    oMessage.UpdateHeader();
    const Buffer& oBuffer = *oMessage.GetBuffer();
    seeds.push_back(char(63) + std::string(reinterpret_cast<const char*>(oBuffer.GetData()), oBuffer.GetContentSize()));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize) {
  if (uiSize == 0) return 0;
  const std::size_t uiPart = 1 + pData[0] % 64;
  MessageAssembler oAssembler;
  const SocketAddress aSenders[2] = {SocketAddress(0x7F000001, 1), SocketAddress(0x7F000001, 2)};
  std::size_t uiIndex = 0;
  for (std::size_t ui = 1; ui < uiSize; ui += uiPart, ++uiIndex) {
    Buffer oPart(16);
    oPart.Write(pData + ui, std::uint32_t(uiSize - ui < uiPart ? uiSize - ui : uiPart));
    AssembledMessage oDone = oAssembler.Add(oPart, &aSenders[uiIndex % 2], Time(ui));
    if (oDone.pMessage) ReadAll(oDone.pMessage->GetBuffer());
  }
  // The same bytes as one whole message too.
  Buffer* pWhole = new Buffer(16);
  pWhole->Write(pData + 1, std::uint32_t(uiSize - 1));
  ReadAll(pWhole);
  pWhole->Release();
  return 0;
}

// Arbitrary bytes as a message between object stores: the protocol's dispatch by kind, then the bodies that
// the store hands on read by a class with a group dataset and a character-array dataset, and its remote
// method, and the same through an object store's own handlers. No count or index from the input may make a
// read leave the message or the group's vector.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "ObjDup/DOClass.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DOGroupMembers.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/GroupIterator.h"
#include "ObjDup/ObjDupProtocol.h"
#include "Utility/Buffer.h"
#include "Utility/Counter.h"
#include "Utility/Message.h"

namespace {

constexpr std::uint32_t FUZZ_CLASSID = 9;

struct FuzzDO {
  DuplicatedObject base;
  DOGroupMembers members;
  char acName[16] = {};
  FuzzDO() { base.GetHandleRef().SetClassID(FUZZ_CLASSID); }
  static FuzzDO* From(DuplicatedObject* p) { return reinterpret_cast<FuzzDO*>(p); }
};

class FuzzClass : public DOClass {
 public:
  FuzzClass() : DOClass(FUZZ_CLASSID, {"Rename"}) {}
  DuplicatedObject* CreateInstance() const override { return &(new FuzzDO)->base; }
  void DeleteInstance(DuplicatedObject* p) const override { delete FuzzDO::From(p); }
  bool IsAKindOf(std::uint32_t ul) const override { return ul == FUZZ_CLASSID || ul == 1; }
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* p, Message& m) const override {
    return ExtractDataSet(p, m, 1) && ExtractDataSet(p, m, 2);
  }
  bool ExtractDataSet(DuplicatedObject* p, Message& m, std::uint8_t uc) const override {
    if (uc == 1) return FuzzDO::From(p)->members.Read(m);
    return uc == 2 && m.ExtractCharArray(FuzzDO::From(p)->acName, 16);
  }
  bool DispatchMethodCall(DuplicatedObject* p, std::uint32_t ul, Message& m) const override {
    char ac[16];
    if (FindMethod(ul) != 0 || !m.ExtractCharArray(ac, 16)) return false;
    for (std::size_t ui = 0; ui < 16; ++ui) FuzzDO::From(p)->acName[ui] = ac[ui];
    return true;
  }
};

struct Handlers : ObjDupHandlers {
  FuzzDO oDO;
  Counter cUpdate{0, "Update"};
  void OnUpdate(DOHandle, Message& m) override { oDO.base.ProcessUpdateMessage(m, &cUpdate); }
  void OnDiscovery(DOHandle, std::uint32_t, Message& m) override {
    DOClassesTable::Get(FUZZ_CLASSID)->ExtractAllDataSetsFromMessage(&oDO.base, m);
  }
  void OnAction(DOHandle, std::uint32_t ul, Message& m) override { oDO.base.DispatchMethodCall(ul, m); }
};

}  // namespace

std::vector<std::string> FuzzSeeds() {
  // Every kind of message of the protocol's own making, without their header: an update, a discovery and an
  // action, a mastership's handover and its news, an observer, a stream's end.
  DOHandle dohDO;
  dohDO.SetClassID(FUZZ_CLASSID);
  std::vector<std::string> seeds;
  std::unique_ptr<Message> apMessages[] = {ObjDupProtocol::CreateUpdateMessage(dohDO, 2),
                                           ObjDupProtocol::CreateDiscoveryMessage(dohDO, 1),
                                           ObjDupProtocol::CreateActionMessage(dohDO, 0),
                                           ObjDupProtocol::CreateImmigrationRequestMessage(dohDO, 1),
                                           ObjDupProtocol::CreateMasterChangeMessage(dohDO, 1, 9),
                                           ObjDupProtocol::CreateObserverRegisteredMessage(1, dohDO),
                                           ObjDupProtocol::CreateEndOfStreamMessage(1)};
  for (const std::unique_ptr<Message>& pMessage : apMessages) {
    pMessage->AddString("name");
    pMessage->UpdateHeader();
    const Buffer& oBuffer = *pMessage->GetBuffer();
    seeds.emplace_back(reinterpret_cast<const char*>(oBuffer.GetData()) + Message::HEADER_SIZE,
                       oBuffer.GetContentSize() - Message::HEADER_SIZE);
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize) {
  if (DOClassesTable::Find(FUZZ_CLASSID) == nullptr) DOClassesTable::Register(FUZZ_CLASSID, new FuzzClass);
  DOGroup::Declare();
  Buffer* pBuffer = new Buffer(16);
  const std::uint32_t ulHeader = std::uint32_t(uiSize);
  pBuffer->Write(&ulHeader, 4);
  pBuffer->Write(pData, std::uint32_t(uiSize));
  {
    Message oMessage(pBuffer);
    Handlers handlers;
    ObjDupProtocol protocol(handlers);
    protocol.HandleMessage(oMessage);
    GroupIterator it(handlers.oDO.members, false);
    for (; !it.EndReached(); it.Seek(GroupIterator::SEEK_TO_NEXT)) (void)it.GetCurrent();
  }
  {
    // The store's own handlers: duplicas made, updated, called and deleted from the same bytes.
    DuplicatedObject::SetLocalStationID(9);
    DuplicatedObjectStore oStore;
    for (int i = 0; i < 2; ++i) {
      AssembledMessage oMessage;
      oMessage.pMessage = std::make_unique<Message>(pBuffer);
      oStore.HandleMessage(oMessage);
    }
  }
  pBuffer->Release();
  return 0;
}

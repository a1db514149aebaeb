// Arbitrary bytes as what a peer sends about the session's own objects: the first byte picks the station,
// session or station-group class and the form (the full datasets of a discovery, an update's indexed
// datasets, or the session object's "RemoveStation" call), the rest is read by that class. No count or
// index from the input may make a read leave the message or the group's members.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "Session/Application.h"
#include "Session/Station.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"

namespace {

constexpr std::uint32_t CLASSES[] = {STATION_CLASSID, APPLICATION_CLASSID, STATION_GROUP_CLASSID};
enum Form : std::uint8_t { FORM_DISCOVERY = 0, FORM_UPDATE = 1, FORM_CALL = 2, NB_FORMS = 3 };

void DeclareOnce() {
  if (DOClassesTable::Find(APPLICATION_CLASSID) == nullptr) RegisterBuiltInDOClasses();
}

std::string Seed(std::uint8_t ucSelector, Message& oMessage) {
  oMessage.UpdateHeader();
  const Buffer& oBuffer = *oMessage.GetBuffer();
  std::string strSeed(1, char(ucSelector));
  strSeed.append(reinterpret_cast<const char*>(oBuffer.GetData()) + Message::HEADER_SIZE,
                 oBuffer.GetContentSize() - Message::HEADER_SIZE);
  return strSeed;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  DeclareOnce();
  std::vector<std::string> seeds;
  for (std::uint8_t ucClass = 0; ucClass < std::size(CLASSES); ++ucClass) {
    const DOClass* pClass = DOClassesTable::Get(CLASSES[ucClass]);
    DuplicatedObject* pDO = pClass->CreateInstance();
    if (CLASSES[ucClass] == STATION_GROUP_CLASSID) {
      StationGroupDO* pGroup = StationGroupDO::From(pDO);
      pGroup->group.members.Add(DOHandle::Make(STATION_CLASSID, 300));
      pGroup->group.members.Add(DOHandle::Make(STATION_CLASSID, 258));
    }
    Message oFull;
    pClass->AddAllDataSetsToMessage(pDO, oFull);
    seeds.push_back(Seed(std::uint8_t(ucClass * NB_FORMS + FORM_DISCOVERY), oFull));
    Message oUpdate;
    for (std::uint8_t ucIndex = 1; ucIndex <= pClass->GetNbDataSets(); ++ucIndex) {
      oUpdate.AddUChar(ucIndex);
      pClass->AddDataSetToMessage(pDO, oUpdate, ucIndex);
    }
    oUpdate.AddUChar(0);
    seeds.push_back(Seed(std::uint8_t(ucClass * NB_FORMS + FORM_UPDATE), oUpdate));
    pClass->DeleteInstance(pDO);
  }
  Message oCall;
  oCall.AddULong(DOClassesTable::Get(APPLICATION_CLASSID)->GetMethodIDs()[0]);
  DOHandle::Make(STATION_CLASSID, 258).Write(oCall);
  oCall.AddULong(2);
  seeds.push_back(Seed(std::uint8_t(1 * NB_FORMS + FORM_CALL), oCall));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize) {
  if (uiSize == 0) return 0;
  DeclareOnce();
  const std::uint8_t ucSelector = std::uint8_t(pData[0] % (std::size(CLASSES) * NB_FORMS));
  const DOClass* pClass = DOClassesTable::Get(CLASSES[ucSelector / NB_FORMS]);
  Buffer* pBuffer = new Buffer(16);
  const std::uint32_t ulHeader = std::uint32_t(uiSize - 1);
  pBuffer->Write(&ulHeader, 4);
  pBuffer->Write(pData + 1, std::uint32_t(uiSize - 1));
  {
    Message oMessage(pBuffer);
    DuplicatedObject* pDO = pClass->CreateInstance();
    pDO->SetMasterStation(1);
    switch (ucSelector % NB_FORMS) {
      case FORM_DISCOVERY:
        pClass->ExtractAllDataSetsFromMessage(pDO, oMessage);
        break;
      case FORM_UPDATE:
        pDO->ProcessUpdateMessage(oMessage, nullptr);
        break;
      default: {
        // The call reaches a master whose station is in no session: nothing to remove it from.
        std::uint32_t ulMethodID = 0;
        if (oMessage.ExtractULong(ulMethodID)) pDO->DispatchMethodCall(ulMethodID, oMessage);
      }
    }
    pClass->DeleteInstance(pDO);
  }
  pBuffer->Release();
  return 0;
}

#include "Session/Application.h"

#include "ObjDup/DOClassesTable.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Utility/Message.h"

bool ApplicationClass::AddDataSetToMessage(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  ApplicationDO* p = ApplicationDO::From(pDO);
  if (ucIndex == ApplicationDO::DATASET_STATE) oMessage.AddUChar(p->ucSystemState.load());
  else if (ucIndex == ApplicationDO::DATASET_USER_STATE) oMessage.AddULong(p->ulUserState.load());
  else return false;
  return true;
}

void ApplicationClass::AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& oMessage) const {
  AddDataSetToMessage(pDO, oMessage, ApplicationDO::DATASET_STATE);
  AddDataSetToMessage(pDO, oMessage, ApplicationDO::DATASET_USER_STATE);
}

bool ApplicationClass::ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& oMessage) const {
  unsigned char ucState = 0;
  std::uint32_t ulUser = 0;
  // Both fields are read before either changes: a message cut short changes nothing.
  if (!oMessage.ExtractUChar(ucState) || !oMessage.ExtractULong(ulUser)) return false;
  ApplicationDO* p = ApplicationDO::From(pDO);
  p->ucSystemState = ucState;
  p->ulUserState = ulUser;
  return true;
}

bool ApplicationClass::ExtractDataSet(DuplicatedObject* pDO, Message& oMessage, std::uint8_t ucIndex) const {
  ApplicationDO* p = ApplicationDO::From(pDO);
  ApplicationCtrlInterface* pInterface = ApplicationCtrlInterface::GetInstance();
  if (ucIndex == ApplicationDO::DATASET_STATE) {
    unsigned char ucState = 0;
    if (!oMessage.ExtractUChar(ucState)) return false;
    // Every dataset travels with each update: only a change of the value is news.
    if (p->ucSystemState.exchange(ucState) != ucState && pInterface != nullptr) pInterface->RaiseSystemStateUpdate();
    return true;
  }
  if (ucIndex == ApplicationDO::DATASET_USER_STATE) {
    std::uint32_t ulUser = 0;
    if (!oMessage.ExtractULong(ulUser)) return false;
    if (p->ulUserState.exchange(ulUser) != ulUser && pInterface != nullptr) pInterface->RaiseUserStateUpdate();
    return true;
  }
  return false;
}

WKHandle ApplicationClass::s_whApplication;

void RegisterBuiltInDOClasses() {
  if (DOClassesTable::Find(APPLICATION_CLASSID) == nullptr) DOClassesTable::Register(APPLICATION_CLASSID, new ApplicationClass);
  if (!ApplicationClass::s_whApplication.IsInitialized()) ApplicationClass::s_whApplication.Init(APPLICATION_CLASSID);
}

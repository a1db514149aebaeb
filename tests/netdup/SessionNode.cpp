// A station built through the facade in a process of its own, for the session tests: commands come one
// per line on standard input, answers and callbacks go to standard output, one line each.
//   create <port> | join <port>   create or join the session on 127.0.0.1   -> "ID <n>" or "FAIL <code>"
//   host <name> <port>            create the session under that name        -> "ID <n>" or "FAIL <code>"
//   joinname <name> <port>        find that session on the LAN and join it  -> "ID <n>" or "FAIL <code>"
//   start                         the system state goes to running          -> "START 1" or "START 0 <code>"
//   state                         system state and updates heard            -> "STATE <state> <updates>"
//   userstate <value>             the user-defined state, written by the master -> "USERSTATE 1" or "USERSTATE 0 <code>"
//   publish <approves 0|1>        a new object whose class approves recovery and emigration or not -> "PUBLISHED <handle>"
//   publishmany <count>           that many approving objects               -> "PUBLISHED <count>"
//   masters                       the program's objects mastered here       -> "MASTERS <n>"
//   balance                       one load-balancing step                   -> "BALANCED"
//   observe <handle>              that object is this station's point of view -> "OBSERVE 1" or "OBSERVE 0 <code>"
//   distance <station> <handle>   the object's distance from that station's point of view -> "DISTANCE <value>"
//   group                         the stations of the root group's objects, in member order, and whether
//                                 this station masters its own one          -> "GROUP <id>,<id>,... <0|1>"
//   find <handle>                 the copy here                             -> "FIND <handle> <master>" or "FIND <handle> NONE"
//   stations                      stations in the session                   -> "STATIONS <n>"
//   call <all|masters|duplicas>   the program's callback 1 on each object of that selection, through the
//                                 user control interface -> "CALLED <handle>,<handle>,..." in call order
//   callone <all|masters|duplicas> <handle>  the callback on one object of it -> "CALLONE <result>"
//   others                        every other station, in the cluster's order -> "OTHERS <id>,<id>,..."
//   threads                       this process's thread names as the system lists them, each once, sorted
//                                 -> "THREADS <name>,<name>,..."
//   auth <size>                   authentication data of that many bytes    -> "AUTH 1" or "AUTH 0 <code>"
//   say <station> <text>          a user message to one station (0: to all)  -> "SAY 1" or "SAY 0 <code>"
//   delete <handle>               delete an object mastered here everywhere -> "DELETED 1" or "DELETED 0 <code>"
//   lossy                         100 ms latency and 10% loss from now on (the program started with
//                                 --emulate after its title)                -> "LOSSY" or "LOSSY 0"
//   lost                          datagrams the emulated line lost so far    -> "LOST <n>"
//   sessionrole                   how the store files the session's object here -> "SESSIONROLE <master|duplica|none>"
//   restart                       leave the session: delete the facade and start another -> "RESTARTED", or
//                                 "FAIL <code>" and end
//   leave                         delete the facade and end                 -> "LEFT"
// Callbacks: "MESSAGE <sender> <text>" for a user message; "EVENT <kind> <station>" as stations join (0), leave (1) or fail (2); "SYSUPDATE <count>"; "USERUPDATE <count> <value>".
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Facade/ProductFacade.h"
#include "Network/NetworkSubsystem.h"
#include "LossyLine.h"
#include "NodeReport.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DOSelection.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Session/Application.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Session/AuthenticationInfo.h"
#include "Session/NetworkSignature.h"
#include "Session/Station.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"

namespace {

using netduptest::Hex;
using netduptest::Report;

constexpr std::uint32_t APPROVING_CLASSID = 7, REFUSING_CLASSID = 8;

class PlainClass : public DOClass {
 public:
  PlainClass(std::uint32_t ulClassID, bool bApproves) : DOClass(ulClassID), m_bApproves(bApproves) {}
  DuplicatedObject* CreateInstance() const override {
    auto* pDO = new DuplicatedObject;
    pDO->GetHandleRef().SetClassID(GetClassID());
    return pDO;
  }
  void DeleteInstance(DuplicatedObject* pDO) const override { delete pDO; }
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == GetClassID() || ulClassID == DuplicatedObject::ROOT_CLASSID;
  }
  bool ApproveFaultRecovery(DuplicatedObject*) const override { return m_bApproves; }
  // Callback 1 records the object it ran on and answers its object ID.
  bool HasUserCallback(std::uint32_t ulMethodID) const override { return ulMethodID == CALLBACK_RECORD; }
  bool InvokeUserCallback(DuplicatedObject* pDO, std::uint32_t, std::uint32_t, std::uint32_t& ulResult) const override {
    s_vCalled.push_back(pDO->GetHandleRef().GetValue());
    ulResult = pDO->GetHandleRef().GetObjectID();
    return true;
  }
  static constexpr std::uint32_t CALLBACK_RECORD = 1;
  // The objects callback 1 ran on, in order (the command thread's own calls only).
  static inline std::vector<std::uint32_t> s_vCalled;
  bool ApproveEmigration(DuplicatedObject*, std::uint32_t) const override { return m_bApproves; }
  // How far apart two objects' IDs are.
  double ComputeDistance(DuplicatedObject* pObserver, DuplicatedObject* pDO) const override {
    return std::abs(double(pDO->GetHandleRef().GetObjectID()) - double(pObserver->GetHandleRef().GetObjectID()));
  }

 private:
  bool m_bApproves;
};

void DeclareClasses() {
  DOClassesTable::Register(APPROVING_CLASSID, new PlainClass(APPROVING_CLASSID, true));
  DOClassesTable::Register(REFUSING_CLASSID, new PlainClass(REFUSING_CLASSID, false));
}

class Handler : public UserApplicationCtrlInterface {
 public:
  void StationEvent(std::uint32_t ulStation, std::int32_t lKind) override {
    Report("EVENT " + std::to_string(lKind) + " " + std::to_string(ulStation));
  }
  void ReceiveMessages(std::uint32_t ulSender, std::uint32_t ulSize, const std::uint8_t* pData) override {
    Report("MESSAGE " + std::to_string(ulSender) + " " + std::string(reinterpret_cast<const char*>(pData), ulSize));
  }
  void SystemStateUpdate() override { Report("SYSUPDATE " + std::to_string(++m_iUpdates)); }
  void UserStateUpdate() override {
    Report("USERUPDATE " + std::to_string(++m_iUserUpdates) + " " + std::to_string(GetUserDefinedState()));
  }
  int GetUpdates() const { return m_iUpdates; }

 private:
  std::atomic<int> m_iUpdates{0};
  std::atomic<int> m_iUserUpdates{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SetGameTitle(argv[1]);
  if (const char* szLevels = std::getenv("SESSION_NODE_TRACE")) Trace::GetInstance()->EnableLevels(std::uint32_t(std::strtoul(szLevels, nullptr, 0)));
  // The emulation device is chosen before the network starts.
  if (argc > 2 && std::string(argv[2]) == "--emulate") NetworkSubsystem::EnableEmulation();
  ProductFacade::SetHostName("127.0.0.1");
  ProductFacade::SetClassDeclaration(&DeclareClasses);
  Handler oHandler;
  auto pFacade = std::make_unique<NetDup>(&oHandler);
  if (!pFacade->IsValid()) {
    Report("FAIL " + Hex(SystemError::GetLast()));
    return 1;
  }
  Report("READY");
  for (std::string strLine; std::getline(std::cin, strLine);) {
    DuplicatedObjectStore& oStore = *pFacade->GetStore();
    std::istringstream in(strLine);
    std::string strCommand;
    in >> strCommand;
    if (strCommand == "create" || strCommand == "join") {
      unsigned uPort = 0;
      in >> uPort;
      const bool bDone = strCommand == "create" ? oHandler.CreateApplicationOnPort(std::uint16_t(uPort))
                                                : oHandler.JoinApplication("127.0.0.1", std::uint16_t(uPort));
      Report(bDone ? "ID " + std::to_string(oHandler.GetStationID()) : "FAIL " + Hex(SystemError::GetLast()));
    } else if (strCommand == "host" || strCommand == "joinname") {
      std::string strName;
      unsigned uPort = 0;
      in >> strName >> uPort;
      bool bDone = false;
      if (strCommand == "host") {
        bDone = oHandler.CreateApplication(strName.c_str(), std::uint16_t(uPort));
      } else {
        NetworkSignature oFound;
        SystemError::ClearLast();
        bDone = oHandler.FindApplicationOnLAN(strName.c_str(), &oFound, std::uint16_t(uPort)) &&
                oHandler.JoinApplicationBySignature(&oFound);
      }
      Report(bDone ? "ID " + std::to_string(oHandler.GetStationID()) : "FAIL " + Hex(SystemError::GetLast()));
    } else if (strCommand == "start") {
      Report(oHandler.StartApplication() ? "START 1" : "START 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "state") {
      Report("STATE " + std::to_string(oHandler.GetSystemState()) + " " + std::to_string(oHandler.GetUpdates()));
    } else if (strCommand == "userstate") {
      std::uint32_t ulValue = 0;
      in >> ulValue;
      Report(oHandler.SetUserDefinedState(ulValue) ? "USERSTATE 1" : "USERSTATE 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "publish") {
      int iApproves = 0;
      in >> iApproves;
      DuplicatedObject* pDO = oStore.CreateDO(iApproves != 0 ? APPROVING_CLASSID : REFUSING_CLASSID);
      Report(pDO != nullptr && oStore.PublishDO(pDO) ? "PUBLISHED " + std::to_string(pDO->GetHandle().GetValue())
                                                     : "FAIL " + Hex(SystemError::GetLast()));
    } else if (strCommand == "publishmany") {
      int iCount = 0;
      in >> iCount;
      int iPublished = 0;
      for (int i = 0; i < iCount; ++i) {
        DuplicatedObject* pDO = oStore.CreateDO(APPROVING_CLASSID);
        if (pDO != nullptr && oStore.PublishDO(pDO)) ++iPublished;
      }
      Report("PUBLISHED " + std::to_string(iPublished));
    } else if (strCommand == "masters") {
      int iMasters = 0;
      oStore.ForEachDO([&](DuplicatedObject* pDO) { iMasters += !pDO->IsCoreDO() && pDO->IsADuplicationMaster(); });
      Report("MASTERS " + std::to_string(iMasters));
    } else if (strCommand == "balance") {
      pFacade->RunLoadBalancingOnce();
      Report("BALANCED");
    } else if (strCommand == "observe") {
      std::uint32_t ulHandle = 0;
      in >> ulHandle;
      Report(oStore.RegisterObserver(ulHandle) ? "OBSERVE 1" : "OBSERVE 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "distance") {
      std::uint32_t ulStation = 0, ulHandle = 0;
      in >> ulStation >> ulHandle;
      Report("DISTANCE " + std::to_string(int(oHandler.GetDistance(ulStation, ulHandle))));
    } else if (strCommand == "group") {
      std::string strStations;
      for (std::uint32_t ulHandle : Stations::GetRootGroupMembers()) {
        DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
        strStations += (strStations.empty() ? "" : ",") + (pDO != nullptr ? std::to_string(StationDO::From(pDO)->ulStationID) : "?");
        if (pDO != nullptr) oStore.Release(ulHandle);
      }
      DuplicatedObject* pOwn = oStore.FindAndRef(Stations::GetLocalStation());
      const bool bOwn = pOwn != nullptr && pOwn->GetMasterStation() == oHandler.GetStationID() &&
                        StationDO::From(pOwn)->ulStationID == oHandler.GetStationID();
      if (pOwn != nullptr) oStore.Release(pOwn->GetHandleRef());
      Report("GROUP " + strStations + " " + std::to_string(int(bOwn)));
    } else if (strCommand == "find") {
      std::uint32_t ulHandle = 0;
      in >> ulHandle;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      if (pDO == nullptr) {
        Report("FIND " + std::to_string(ulHandle) + " NONE");
        continue;
      }
      Report("FIND " + std::to_string(ulHandle) + " " + std::to_string(pDO->GetMasterStation()));
      oStore.Release(ulHandle);
    } else if (strCommand == "call" || strCommand == "callone") {
      std::string strKind;
      std::uint32_t ulHandle = 0;
      in >> strKind >> ulHandle;
      const DOSelection::Kind eKind = strKind == "masters" ? DOSelection::MASTERS : strKind == "duplicas" ? DOSelection::DUPLICAS : DOSelection::ALL_DOS;
      const DOSelection oSelection = pFacade->GetDOCtrlInterface()->GetSelection(eKind);
      PlainClass::s_vCalled.clear();
      if (strCommand == "callone") {
        Report("CALLONE " + std::to_string(std::int32_t(oSelection.CallMethod(ulHandle, PlainClass::CALLBACK_RECORD, 0))));
        continue;
      }
      oSelection.IterateMethod(PlainClass::CALLBACK_RECORD, 0);
      std::string strCalled;
      for (std::uint32_t ulCalled : PlainClass::s_vCalled) strCalled += (strCalled.empty() ? "" : ",") + std::to_string(ulCalled);
      Report("CALLED " + strCalled);
    } else if (strCommand == "stations") {
      Report("STATIONS " + std::to_string(oHandler.NbStations()));
    } else if (strCommand == "threads") {
      std::set<std::string> setNames;
      for (const auto& oTask : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(oTask.path() / "comm");
        std::string strName;
        if (std::getline(in, strName)) setNames.insert(strName);
      }
      std::string strNames;
      for (const std::string& strName : setNames) strNames += (strNames.empty() ? "" : ",") + strName;
      Report("THREADS " + strNames);
    } else if (strCommand == "others") {
      std::string strStations;
      oHandler.ForEachStation([&](std::uint32_t ulStation) { strStations += (strStations.empty() ? "" : ",") + std::to_string(ulStation); });
      Report("OTHERS " + strStations);
    } else if (strCommand == "auth") {
      std::uint32_t ulSize = 0;
      in >> ulSize;
      std::vector<std::uint8_t> vData(ulSize, 0x5A);
      Report(oHandler.SetAuthenticationData(1, ulSize, vData.data()) ? "AUTH 1" : "AUTH 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "say") {
      std::uint32_t ulStation = 0;
      std::string strText;
      in >> ulStation >> strText;
      const bool bSent = ulStation == 0 ? oHandler.BroadcastUserMessage(std::uint32_t(strText.size()), strText.data())
                                        : oHandler.SendUserMessage(ulStation, std::uint32_t(strText.size()), strText.data());
      Report(bSent ? "SAY 1" : "SAY 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "delete") {
      std::uint32_t ulHandle = 0;
      in >> ulHandle;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      const bool bDeleted = pDO != nullptr && oStore.Delete(pDO);
      if (pDO != nullptr) oStore.Release(ulHandle);
      if (bDeleted) oStore.DeleteMarkedDOs();
      Report(bDeleted ? "DELETED 1" : "DELETED 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "lossy") {
      Report(netduptest::MakeLineLossy() ? "LOSSY" : "LOSSY 0");
    } else if (strCommand == "lost") {
      Report("LOST " + std::to_string(netduptest::LostSoFar()));
    } else if (strCommand == "sessionrole") {
      const std::uint32_t ulRole = oStore.GetDOSBP()
                                       .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                                       ->GetProperty(ApplicationClass::s_whApplication);
      Report(std::string("SESSIONROLE ") + (ulRole == DuplicatedObjectStore::ROLE_MASTER    ? "master"
                                            : ulRole == DuplicatedObjectStore::ROLE_DUPLICA ? "duplica"
                                                                                             : "none"));
    } else if (strCommand == "restart") {
      pFacade.reset();
      pFacade = std::make_unique<NetDup>(&oHandler);
      if (!pFacade->IsValid()) {
        Report("FAIL " + Hex(SystemError::GetLast()));
        break;
      }
      Report("RESTARTED");
    } else if (strCommand == "leave") {
      break;
    }
  }
  pFacade.reset();
  Report("LEFT");
  return 0;
}

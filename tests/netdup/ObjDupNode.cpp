// A station with an object store in a process of its own, for the duplicated-object tests: commands come
// one per line on standard input, and the station answers on standard output, one line each.
//   primary <port> | join <address> <port>   create or join the session      -> "ID <n>" or "FAIL <code>"
//   peers                                    stations with an update link    -> "PEERS <n>"
//   create                                   publish a new car               -> "CREATED <handle>"
//   set <handle> <x> <y> <speed>             change a master's fields, update -> "SET 1" or "SET 0 <code>"
//   show <handle>                            a copy's fields and calls -> "CAR <handle> <role> <x> <y> <speed> <calls>
//                                            <steer> <gear>" or "NONE <handle>"
//   dos                                      objects in the store            -> "DOS <n>"
//   quality <station>                        that peer link's quality refreshes -> "QUALITY <samplings>" or "QUALITY NONE"
//   master <handle>                          the master station recorded here -> "MASTER <station>" or "NONE <handle>"
//   steer <handle> <a> <b>                   call the master's method        -> "STEER 1" or "STEER 0 <code>"
//   delete <handle>                          mark for deletion               -> "DELETE 1" or "DELETE 0 <code>"
//   purge                                    delete what is marked           -> "PURGED"
//   emigrate <handle> <station> [<ms>]       hand a master to that station and wait (at most that long) until it
//                                            is a duplica here               -> "EMIGRATE 1" or "EMIGRATE 0 <code>"
//   deaf                                     the store drops what arrives from now on, its links stay up -> "DEAF"
//   observe <handle>                         this station's point of view    -> "OBSERVE 1" or "OBSERVE 0 <code>"
//   distance <station> <handle>              the object's distance from that station's point of view, and the
//                                            distances computed so far       -> "DISTANCE <d> <computed>"
//   stats                                    refused and applied counts      -> "STATS <refused> <updates>"
//   forge <handle> <old> <new>               a master change of its own making, to every peer -> "FORGED <peers>"
//   ask <handle> <old> <station>             an immigration request of its own making, to that station
//                                                                             -> "ASKED 1" or "ASKED 0"
//   lossy                                    100 ms latency and 10% loss from now on (the program started
//                                            with --emulate)                  -> "LOSSY"
//   lost                                     datagrams the emulated line lost so far -> "LOST <n>"
//   spray <rounds>                           that many updates of every master, round r setting x = speed = r
//                                                                             -> "SPRAYED <updates>"
//   check <x>                                cars whose x and speed are x     -> "CHECK <n>"
//   leave                                    leave and end
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Cluster/ClusterClock.h"
#include "Cluster/Node.h"
#include "Network/NetworkSubsystem.h"
#include "LossyLine.h"
#include "NodeReport.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/ObjDupProtocol.h"
#include "ObjDupTestClass.h"
#include "Session/NetworkSignature.h"
#include "Utility/CounterManager.h"
#include "Utility/SystemError.h"
#include "Utility/TaskScheduler.h"

namespace {

using netduptest::Hex;
using netduptest::Report;

using netduptest::TestCar;

void Show(DuplicatedObjectStore& oStore, std::uint32_t ulHandle) {
  DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
  if (pDO == nullptr) {
    Report("NONE " + std::to_string(ulHandle));
    return;
  }
  TestCar* p = TestCar::From(pDO);
  std::ostringstream out;
  {
    // The fields are read under the car's lock, and the reference goes only once the lock is left.
    std::lock_guard lock(p->mutexFields);
    out << "CAR " << ulHandle << " " << (pDO->IsADuplicationMaster() ? "master" : "duplica") << " " << p->alPosition[0]
        << " " << p->alPosition[1] << " " << p->fSpeed << " " << p->iCalls << " " << p->llLastSteer << " " << p->lLastGear;
  }
  oStore.Release(ulHandle);
  Report(out.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SetGameTitle(argv[1]);
  ClusterClockSettings::SetNbInitialSyncs(3);
  TaskScheduler oScheduler;
  CounterManager oCounters(&oScheduler);
  // The emulation device is chosen before the network starts.
  if (argc > 2 && std::string(argv[2]) == "--emulate") {
    NetworkSubsystem::EnableEmulation();
    NetworkSubsystem::SetWindowSize(1024);
    // The game's own silence limit: a slow line whose queues back up for seconds is not a dead one.
    NetworkSubsystem::SetSilenceTimeout(30000);
  }
  NetworkSubsystem oNetwork;
  CreateLocalNetworkSignature(argv[1], 0x00010005);
  DOClassesTable::Register(netduptest::TEST_CLASSID, new netduptest::TestCarClass);
  auto pNode = std::make_unique<Node>();
  auto pStore = std::make_unique<DuplicatedObjectStore>();
  if (!pNode->Init("127.0.0.1") || !pStore->SetNode(pNode.get()) || !pStore->OpenUpdateChannel()) {
    Report("FAIL " + Hex(SystemError::GetLast()));
    return 1;
  }
  DuplicatedObjectStore& oStore = *pStore;
  Report("READY");
  for (std::string strLine; std::getline(std::cin, strLine);) {
    std::istringstream in(strLine);
    std::string strCommand;
    in >> strCommand;
    std::uint32_t ulHandle = 0;
    if (strCommand == "primary" || strCommand == "join") {
      std::string strAddress = "127.0.0.1";
      unsigned uPort = 0;
      if (strCommand == "join") in >> strAddress;
      in >> uPort;
      const bool bDone = strCommand == "primary" ? pNode->InitAsPrimary(std::uint16_t(uPort))
                                                 : pNode->InitAsSecondary(strAddress.c_str(), std::uint16_t(uPort));
      if (!bDone) {
        Report("FAIL " + Hex(SystemError::GetLast()));
        continue;
      }
      oStore.SessionStarted();
      Report("ID " + std::to_string(pNode->GetID()));
    } else if (strCommand == "peers") {
      Report("PEERS " + std::to_string(oStore.GetNbPeers()));
    } else if (strCommand == "create") {
      DuplicatedObject* pDO = oStore.CreateDO(netduptest::TEST_CLASSID);
      Report(pDO != nullptr && oStore.PublishDO(pDO) ? "CREATED " + std::to_string(pDO->GetHandle().GetValue())
                                                     : "FAIL " + Hex(SystemError::GetLast()));
    } else if (strCommand == "set") {
      std::int32_t lX = 0, lY = 0;
      float fSpeed = 0;
      in >> ulHandle >> lX >> lY >> fSpeed;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      bool bDone = false;
      if (pDO != nullptr) {
        TestCar* p = TestCar::From(pDO);
        if (pDO->IsADuplicationMaster()) {
          std::lock_guard lock(p->mutexFields);
          p->alPosition[0] = lX;
          p->alPosition[1] = lY;
          p->fSpeed = fSpeed;
        }
        bDone = oStore.Update(pDO);
        oStore.Release(ulHandle);
      }
      Report(bDone ? "SET 1" : "SET 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "show") {
      in >> ulHandle;
      Show(oStore, ulHandle);
    } else if (strCommand == "quality") {
      std::uint32_t ulStation = 0, ulSamplings = 0;
      double dValue = 0;
      in >> ulStation;
      Report(oStore.GetPeerQuality(ulStation, dValue, ulSamplings) ? "QUALITY " + std::to_string(ulSamplings) : "QUALITY NONE");
    } else if (strCommand == "master") {
      in >> ulHandle;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      Report(pDO != nullptr ? "MASTER " + std::to_string(pDO->GetMasterStation()) : "NONE " + std::to_string(ulHandle));
      if (pDO != nullptr) oStore.Release(ulHandle);
    } else if (strCommand == "dos") {
      Report("DOS " + std::to_string(oStore.GetNbDOs()));
    } else if (strCommand == "steer") {
      std::int64_t llSteer = 0;
      std::int32_t lGear = 0;
      in >> ulHandle >> llSteer >> lGear;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      bool bDone = false;
      if (pDO != nullptr) {
        auto pMessage = oStore.CreateMethodCallMessage(pDO, MethodIDFactory::GetInstance().GetMethodID("Steer"));
        pMessage->AddInt64(llSteer).AddLong(lGear);
        bDone = oStore.SendMethodCall(pDO, *pMessage, false);
        oStore.Release(ulHandle);
      }
      Report(bDone ? "STEER 1" : "STEER 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "delete") {
      in >> ulHandle;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      bool bDone = false;
      if (pDO != nullptr) {
        bDone = oStore.Delete(pDO);
        oStore.Release(ulHandle);
      }
      Report(bDone ? "DELETE 1" : "DELETE 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "emigrate") {
      std::uint32_t ulStation = 0;
      std::uint32_t ulLimitMs = 0;
      in >> ulHandle >> ulStation;
      if (!(in >> ulLimitMs)) ulLimitMs = DuplicatedObjectStore::MIGRATE_WAIT_LIMIT_MS;
      DuplicatedObject* pDO = oStore.FindAndRef(ulHandle);
      bool bDone = false;
      if (pDO != nullptr) {
        bDone = oStore.MigrateAndWait(pDO, ulStation, ulLimitMs);
        oStore.Release(ulHandle);
      }
      Report(bDone ? "EMIGRATE 1" : "EMIGRATE 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "observe") {
      in >> ulHandle;
      Report(oStore.RegisterObserver(ulHandle) ? "OBSERVE 1" : "OBSERVE 0 " + Hex(SystemError::GetLast()));
    } else if (strCommand == "distance") {
      std::uint32_t ulStation = 0;
      in >> ulStation >> ulHandle;
      const double dDistance = oStore.GetDistance(ulStation, ulHandle);
      Report("DISTANCE " + std::to_string(int(dDistance)) + " " + std::to_string(netduptest::TestCarClass::s_iDistances.load()));
    } else if (strCommand == "deaf") {
      oStore.PrepareToLeave();
      Report("DEAF");
    } else if (strCommand == "purge") {
      oStore.DeleteMarkedDOs();
      Report("PURGED");
    } else if (strCommand == "stats") {
      Report("STATS " + std::to_string(oStore.GetProtocol().GetRefusedCounter().GetValue()) + " " +
             std::to_string(oStore.GetProtocol().GetUpdateCounter().GetValue()));
    } else if (strCommand == "forge") {
      std::uint32_t ulOld = 0, ulNew = 0;
      in >> ulHandle >> ulOld >> ulNew;
      Report("FORGED " + std::to_string(oStore.SendToAllPeers(*ObjDupProtocol::CreateMasterChangeMessage(ulHandle, ulOld, ulNew))));
    } else if (strCommand == "ask") {
      std::uint32_t ulOld = 0, ulStation = 0;
      in >> ulHandle >> ulOld >> ulStation;
      Report(oStore.SendToPeer(*ObjDupProtocol::CreateImmigrationRequestMessage(ulHandle, ulOld), ulStation) ? "ASKED 1" : "ASKED 0");
    } else if (strCommand == "lossy") {
      Report(netduptest::MakeLineLossy() ? "LOSSY" : "LOSSY 0");
    } else if (strCommand == "lost") {
      Report("LOST " + std::to_string(netduptest::LostSoFar()));
    } else if (strCommand == "spray") {
      int iRounds = 0;
      in >> iRounds;
      std::vector<DOHandle> vMasters;
      oStore.ForEachDO([&](DuplicatedObject* pDO) {
        if (pDO->IsADuplicationMaster()) vMasters.push_back(pDO->GetHandle());
      });
      int iUpdates = 0;
      for (int iRound = 1; iRound <= iRounds; ++iRound)
        for (DOHandle doh : vMasters) {
          DuplicatedObject* pDO = oStore.FindAndRef(doh);
          if (pDO == nullptr) continue;
          TestCar* p = TestCar::From(pDO);
          {
            std::lock_guard lock(p->mutexFields);
            p->alPosition[0] = iRound;
            p->fSpeed = float(iRound);
          }
          iUpdates += oStore.Update(pDO) ? 1 : 0;
          oStore.Release(doh);
        }
      Report("SPRAYED " + std::to_string(iUpdates));
    } else if (strCommand == "check") {
      std::int32_t lX = 0;
      in >> lX;
      int iMatching = 0;
      oStore.ForEachDO([&](DuplicatedObject* pDO) {
        TestCar* p = TestCar::From(pDO);
        std::lock_guard lock(p->mutexFields);
        iMatching += p->alPosition[0] == lX && p->fSpeed == float(lX) ? 1 : 0;
      });
      Report("CHECK " + std::to_string(iMatching));
    } else if (strCommand == "leave") {
      break;
    }
  }
  oStore.PrepareToLeave();
  oStore.Leave();
  if (pNode->GetRole() != CLUSTER_ROLE_NONE) pNode->GetCluster()->Leave();
  pStore.reset();
  pNode.reset();
  DOClassesTable::Destroy();
  DestroyLocalNetworkSignature();
  Report("LEFT");
  return 0;
}

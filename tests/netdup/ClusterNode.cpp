// One node of a cluster in a process of its own, for the cluster tests: commands come one per line on
// standard input, and the node reports what happens on standard output, one line each.
//   primary <port>          create the session on that port      -> "ID 1" or "FAIL <code>"
//   join <address> <port>   join a session                         -> "ID <n>" or "JOINFAIL <code>"
//   primaryid | nodes       the primary's ID, the number of nodes  -> "PRIMARY <n>", "NODES <n>"
//   barrier <id> <ms>       wait at a barrier, beside the commands -> "BARRIER OK" or "BARRIER <code>"
//   inprogress              the barrier the primary counts         -> "INPROGRESS <id>" (-2: none)
//   time                    the cluster time                       -> "TIME <ms>"
//   port | holdsprimaryport channel 0's own port, whether it also listens on the session's port
//   lose <id>               a communication problem with that node, as its connection's fault signals one
//                                                                  -> "LOSING <id>"
//   leave                   leave the cluster and end
// Events: "ADDED <n>", "FAILED <n>", "LEAVING <n>" as the cluster reports them.
// With NODE_TRACE_DIR set, each node not asked for --trace writes every trace line to node-<pid>.log there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "Cluster/BarrierAlgo.h"
#include "Cluster/ClusterClock.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/Node.h"
#include "Network/NetworkSubsystem.h"
#include "NodeReport.h"
#include "Session/AuthenticationInfo.h"
#include "Session/NetworkSignature.h"
#include "Utility/CounterManager.h"
#include "Utility/SystemError.h"
#include "Utility/TaskScheduler.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

using netduptest::Hex;
using netduptest::Report;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string strTitle = argv[1];
  SetGameTitle(strTitle.c_str());
  if (argc > 2 && std::strcmp(argv[2], "--trace") == 0) {
    Trace::GetInstance()->UseStandardOutput();
    // NODE_TRACE_LEVELS: a mask of its own, to show what a given mask writes.
    const char* szLevels = getenv("NODE_TRACE_LEVELS");
    Trace::GetInstance()->EnableLevels(getenv("NODE_TRACE_ALL") ? 0xFFFFFFFFu
                                       : szLevels != nullptr ? std::uint32_t(std::strtoul(szLevels, nullptr, 0))
                                                             : TRACE_JOIN | TRACE_FAULTS);
  }
  // To follow a failed run after the fact.
  const char* szDir = getenv("NODE_TRACE_DIR");
  if (szDir != nullptr && Trace::GetInstance()->GetLevels() == 1) {
    const std::string strPath = std::string(szDir) + "/node-" + std::to_string(getpid()) + ".log";
    Trace::GetInstance()->OpenFile(strPath.c_str());
    Trace::GetInstance()->EnableLevels(0xFFFFFFFFu);
  }
  ClusterClockSettings::SetNbInitialSyncs(3);
  TaskScheduler oScheduler;
  CounterManager oCounters(&oScheduler);
  NetworkSubsystem oNetwork;
  CreateLocalNetworkSignature(strTitle.c_str(), 0x00010005);
  auto pNode = std::make_unique<Node>();
  if (!pNode->Init("127.0.0.1")) {
    Report("FAIL " + Hex(SystemError::GetLast()));
    return 1;
  }
  Cluster* pCluster = pNode->GetCluster();
  pCluster->RegisterNodeAddedCallback([](PeerNode* p) { Report("ADDED " + std::to_string(p->GetID())); });
  pCluster->RegisterNodeFailureCallback([](PeerNode* p) { Report("FAILED " + std::to_string(p->GetID())); });
  pCluster->RegisterNodeLeavingCallback([](PeerNode* p) { Report("LEAVING " + std::to_string(p->GetID())); });
  Report("READY");
  std::thread oBarrierWait;
  for (std::string strLine; std::getline(std::cin, strLine);) {
    std::istringstream in(strLine);
    std::string strCommand;
    in >> strCommand;
    if (strCommand == "primary") {
      unsigned uPort = 0;
      in >> uPort;
      NetworkSignature* pSignature = GetLocalNetworkSignature();
      pSignature->SetSessionName("session of 1");
      const std::uint8_t aucData[4] = {'d', 'a', 't', 'a'};
      pSignature->SetUserData(aucData, sizeof aucData);
      pSignature->SetHostFlag(true);
      Report(pNode->InitAsPrimary(std::uint16_t(uPort)) ? "ID 1" : "FAIL " + Hex(SystemError::GetLast()));
    } else if (strCommand == "join") {
      std::string strAddress;
      unsigned uPort = 0;
      in >> strAddress >> uPort;
      if (pNode->InitAsSecondary(strAddress.c_str(), std::uint16_t(uPort)))
        Report("ID " + std::to_string(pNode->GetID()));
      else
        Report("JOINFAIL " + Hex(SystemError::GetLast()));
    } else if (strCommand == "primaryid") {
      Report("PRIMARY " + std::to_string(pCluster->GetPrimaryID()));
    } else if (strCommand == "port") {
      Report("PORT " + std::to_string(pNode->GetNetwork()->GetNetworkRef().GetPort(0)));
    } else if (strCommand == "holdsprimaryport") {
      Report(std::string("HOLDS ") + (pCluster->ListensToPrimaryPort() ? "1" : "0"));
    } else if (strCommand == "nodes") {
      Report("NODES " + std::to_string(pCluster->NbNodes()));
    } else if (strCommand == "barrier") {
      int iBarrier = 0;
      unsigned uMs = 0;
      in >> iBarrier >> uMs;
      // The wait runs beside the commands, so that the test can see the barrier in progress meanwhile.
      if (oBarrierWait.joinable()) oBarrierWait.join();
      oBarrierWait = std::thread([pCluster, iBarrier, uMs] {
        const bool bReleased = pCluster->GetDispatcher().GetBarrier().WaitForBarrier(iBarrier, uMs);
        Report(bReleased ? "BARRIER OK" : "BARRIER " + Hex(SystemError::GetLast()));
      });
    } else if (strCommand == "inprogress") {
      Report("INPROGRESS " + std::to_string(pCluster->GetDispatcher().GetBarrier().GetBarrierInProgress()));
    } else if (strCommand == "time") {
      Report("TIME " + std::to_string(pCluster->GetDispatcher().GetTimeSync().GetTime().GetUInt64()));
    } else if (strCommand == "lose") {
      std::uint32_t ulID = 0;
      in >> ulID;
      SignalFault(pCluster, ulID, FAULT_COMMUNICATION_PROBLEM);
      Report("LOSING " + std::to_string(ulID));
    } else if (strCommand == "leave") {
      break;
    }
  }
  if (oBarrierWait.joinable()) oBarrierWait.join();
  if (pNode->GetRole() != CLUSTER_ROLE_NONE) pCluster->Leave();
  pNode.reset();
  DestroyLocalNetworkSignature();
  Report("LEFT");
  return 0;
}

/*
 * Writes and reads the bodies of the cluster setup messages. Writers start with the algorithm key
 * and the kind, whereas readers expect both to be extracted already and begin at the first field
 * after them. Each pair must keep the same field order, and a failed read sets the invalid packet
 * error.
 */
#include "Cluster/ClusterSetupMessages.h"

#include "Session/AuthenticationInfo.h"
#include "Utility/Message.h"
#include "Utility/SystemError.h"

namespace {
// Returns false so that a reader can end its chain of reads with it and set the error in the same
// expression.
bool Invalid() {
  SystemError::SetLast(SYSTEMERROR_NET_INVALID_PACKET);
  return false;
}

void Begin(Message& oMessage, ClusterSetupKind eKind) { oMessage.AddULong(ALGO_CLUSTER_SETUP).AddULong(eKind); }
}  // namespace

// A redirection gives 0, no error, because the joiner goes on to the primary it names.
std::uint32_t JoinDenialError(std::uint32_t ulReason) {
  switch (ulReason) {
    case DENY_NOT_PRIMARY:
      return 0;
    case DENY_NOT_READY:
      return SYSTEMERROR_DC_JOIN_FAILED;
    default:
      return SYSTEMERROR_DC_JOIN_DENIED;
  }
}

void WriteJoinRequest(Message& oMessage, const NetworkRef& oJoiner, AuthenticationInfo& oAuthentication) {
  Begin(oMessage, JOIN_REQUEST);
  oJoiner.AddToMessage(oMessage);
  oAuthentication.Write(oMessage);
}

bool ReadJoinRequest(Message& oMessage, NetworkRef& oJoiner, AuthenticationInfo& oAuthentication) {
  return (oJoiner.ExtractFromMessage(oMessage) && oAuthentication.Read(oMessage)) || Invalid();
}

void WriteJoinDenial(Message& oMessage, std::uint32_t ulReason, const NetworkRef* pPrimary) {
  Begin(oMessage, JOIN_DENIED);
  oMessage.AddULong(ulReason);
  // The reference follows only this reason; without one, the reader rejects the redirection.
  if (ulReason == DENY_NOT_PRIMARY && pPrimary != nullptr) pPrimary->AddToMessage(oMessage);
}

bool ReadJoinDenial(Message& oMessage, std::uint32_t& ulReason, NetworkRef& oPrimary) {
  if (!oMessage.ExtractULong(ulReason)) return Invalid();
  // A redirection without a usable primary to go to is no redirection.
  if (ulReason == DENY_NOT_PRIMARY && (!oPrimary.ExtractFromMessage(oMessage) || oPrimary.GetPort(0) == 0)) return Invalid();
  return true;
}

void WriteJoinAccept(Message& oMessage, std::uint32_t ulAssignedID, const NetworkRef& oPrimary, std::uint32_t ulPrimaryID) {
  Begin(oMessage, JOIN_ACCEPT);
  oMessage.AddULong(ulAssignedID);
  oPrimary.AddToMessage(oMessage);
  oMessage.AddULong(ulPrimaryID);
}

// Stops at the first field that fails, so the outputs may be partly filled after a false return.
// ID 0 is refused for either node.
bool ReadJoinAccept(Message& oMessage, std::uint32_t& ulAssignedID, NetworkRef& oPrimary, std::uint32_t& ulPrimaryID) {
  return (oMessage.ExtractULong(ulAssignedID) && ulAssignedID != 0 && oPrimary.ExtractFromMessage(oMessage) &&
          oMessage.ExtractULong(ulPrimaryID) && ulPrimaryID != 0) ||
         Invalid();
}

void WriteAddNode(Message& oMessage, const NetworkRef& oNode, std::uint32_t ulID) {
  Begin(oMessage, ADD_NODE);
  oNode.AddToMessage(oMessage);
  oMessage.AddULong(ulID);
}

bool ReadAddNode(Message& oMessage, NetworkRef& oNode, std::uint32_t& ulID) {
  return (oNode.ExtractFromMessage(oMessage) && oMessage.ExtractULong(ulID) && ulID != 0) || Invalid();
}

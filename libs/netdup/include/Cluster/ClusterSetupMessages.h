#pragma once
#include <cstdint>

#include "Network/NetworkRef.h"

class AuthenticationInfo;
class Message;

// Keys of the cluster algorithms: the first value of every cluster message.
enum : std::uint32_t {
  ALGO_UNKNOWN = 0x10000,
  ALGO_CLUSTER_SETUP = 0x20000,
  ALGO_ID_GENERATION = 0x30000,
  ALGO_FAULT_RECOVERY = 0x40000,
  ALGO_BARRIER = 0x50000,
  ALGO_TIMESYNC = 0x70000,
  ALGO_USER_COMMUNICATIONS = 0x80000,
};

// The join protocol's messages, after the key.
enum ClusterSetupKind : std::uint32_t {
  JOIN_REQUEST = 1,
  JOIN_DENIED = 2,
  JOIN_ACCEPT = 3,
  JOIN_COMPLETE = 4,
  ADD_NODE = 5,
  NODE_LEAVING = 6,
};

// Why a join was refused.
enum JoinDenyReason : std::uint32_t {
  DENY_NO_REASON = 0,
  DENY_NOT_PRIMARY = 1,  // the primary's NetworkRef follows: ask it instead
  DENY_NOT_READY = 2,
  DENY_AUTHENTICATION = 3,
};

// The error a joiner's join ends with for a denial: SYSTEMERROR_DC_JOIN_FAILED when the refusing node was
// not ready, SYSTEMERROR_DC_JOIN_DENIED for every other reason, unknown ones included (0 for
// DENY_NOT_PRIMARY, which is a redirection rather than an end).
std::uint32_t JoinDenialError(std::uint32_t ulReason);

void WriteJoinRequest(Message& oMessage, const NetworkRef& oJoiner, AuthenticationInfo& oAuthentication);
// After the key and kind. False (SYSTEMERROR_NET_INVALID_PACKET) for anything that does not read whole.
bool ReadJoinRequest(Message& oMessage, NetworkRef& oJoiner, AuthenticationInfo& oAuthentication);

void WriteJoinDenial(Message& oMessage, std::uint32_t ulReason, const NetworkRef* pPrimary);
bool ReadJoinDenial(Message& oMessage, std::uint32_t& ulReason, NetworkRef& oPrimary);

void WriteJoinAccept(Message& oMessage, std::uint32_t ulAssignedID, const NetworkRef& oPrimary, std::uint32_t ulPrimaryID);
// An assigned ID of 0 is refused: it would leave the joiner without an identity.
bool ReadJoinAccept(Message& oMessage, std::uint32_t& ulAssignedID, NetworkRef& oPrimary, std::uint32_t& ulPrimaryID);

void WriteAddNode(Message& oMessage, const NetworkRef& oNode, std::uint32_t ulID);
bool ReadAddNode(Message& oMessage, NetworkRef& oNode, std::uint32_t& ulID);

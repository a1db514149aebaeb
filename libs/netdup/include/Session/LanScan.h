#pragma once
#include <cstdint>
#include <vector>

#include "Session/NetworkSignature.h"

// Broadcasts one probe to the given port (on every broadcast-capable interface, and to this machine
// through loopback) and collects the signatures of the sessions that answer, until a 100 ms wait brings
// nothing after the first 500 ms. A session seen through loopback and a real address is kept once.
// Returns the number collected; 0 when the socket cannot be made or the probe cannot be sent.
std::uint32_t ScanLAN(std::vector<NetworkSignature>& vecFound, bool bSameTitleOnly, std::uint16_t usPort);

#pragma once

namespace net {

// The socket layer's last error of the calling thread, in the numbering the game's messages
// carry (10000 plus the classic Berkeley error number: 10035 would block, 10060 timed out,
// 10061 refused). 0 when the last failing call left none.
int LastError();

constexpr int kErrorWouldBlock = 10035;
constexpr int kErrorInProgress = 10036;
constexpr int kErrorTimedOut = 10060;
constexpr int kErrorConnectionRefused = 10061;

// Stores the error of the system's errno (for the layer's own calls) or a given code.
void SetLastErrorFromSystem();
void SetLastError(int code);

}  // namespace net

/*
 * Maps error codes to texts, with one table for each facility and the code's index as the position
 * in it. Tables are registered by facility number in a static array of atomic pointers, so lookups
 * need no lock. A caller first gets the table with GetRegistered and then the text with GetText,
 * and either may return null.
 */
#include "Utility/ErrorTextTable.h"

#include <atomic>
#include <iterator>

namespace {

// Null until registered. As static storage it is ready before any registration runs at program
// start.
std::atomic<const ErrorTextTable*> s_apTables[ErrorTextTable::NB_FACILITIES];

// Index 17 of the platform facility has never had a code.
const char* const s_aszPlatformTexts[] = {
    "Insufficient Memory",
    "Illegal Memory Access",
    "Win32 function returned an error",
    "Index out of bound",
    "Duplicated key within the collection",
    "The item was in use, and could not be deleted",
    "The item was not found",
    "An access beyond the end of the collection has occured",
    "Object not initialized",
    "Feature not implemented",
    "IDGenerator is out of ID",
    "Internal Exception",
    "Timeout occured",
    "Child process could not be launched",
    "Invalid operation",
    "Multiple instances not allowed",
    "Multiple exception handlers not allowed",
    nullptr,
    "Parameter out of range",
    "Assertion Failed",
    "Deadlock detected",
    "NetDup has not been initialized",
    "Invalid parameter",
    "IO error",
};

// The position of a text is its error index, so new texts go at the end; inserting one would shift
// the meaning of all that follow.
const char* const s_aszNetworkTexts[] = {
    "Generic exception",
    "Failed to create socket",
    "Cannot initialize WinSock",
    "IO Error",
    "Could not connect",
    "Network is shutting down",
    "IO was cancelled",
    "IO was completed partially",
    "Network is not connected",
    "Network is connected",
    "An invalid handle was passed to the network",
    "Buffer too large",
    "Maximum number of listening port reached",
    "Corrupted buffer",
    "Illegal operation, network subsystem is already initialized",
    "String length was greater than defined",
    "A packet received was invalid",
    "The network signature was not found on the lan",
};

// Index 3, for instance, is the mismatched barrier ID; the order has to stay in step with the
// error codes.
const char* const s_aszClusterTexts[] = {
    "Cluster redefinition",
    "Cluster join denied",
    "Cluster join failed (server did not respond)",
    "Mismatched barrier ID",
    "Barrier timeout",
    "Cluster not initialized",
    "Not a game master",
    "Invalid state transition",
    "Cluster already initialized",
};

// Valid indexes run from 0 to 13, and GetText returns null from 14 on.
const char* const s_aszObjDupTexts[] = {
    "Operation invalid on a duplica",
    "Operation invalid on a duplication master",
    "Invalid property transition",
    "Callback not defined",
    "Duplicated object not found",
    "Method called with an invalid parameter",
    "Duplicated object cannot emmigrate",
    "Invalid duplicated object construction",
    "Duplicated object already published",
    "Missing dataset callback",
    "Some well known handles are not initialized ",
    "Invalid well known handle creation",
    "Mismatched duplicated object types",
    "Well known handle already created",
};

}  // namespace

// The sizes come from the arrays themselves, so adding a text needs no change here. These
// definitions stand before the registration below, because statics in one source file are
// initialised in order.
const ErrorTextTable ErrorTextTable::s_etPlatform(s_aszPlatformTexts, std::size(s_aszPlatformTexts));
const ErrorTextTable ErrorTextTable::s_etNetwork(s_aszNetworkTexts, std::size(s_aszNetworkTexts));
const ErrorTextTable ErrorTextTable::s_etCluster(s_aszClusterTexts, std::size(s_aszClusterTexts));
const ErrorTextTable ErrorTextTable::s_etObjDup(s_aszObjDupTexts, std::size(s_aszObjDupTexts));

namespace {

// The cluster's texts are known from program start, before its subsystem registers them again.
[[maybe_unused]] const bool s_bClusterTextsRegistered = ErrorTextTable::Register(&ErrorTextTable::s_etCluster, 2);

}  // namespace

// Null can mean an index past the end or a gap in the table, such as platform index 17, so callers
// must check before printing.
const char* ErrorTextTable::GetText(std::uint32_t uiIndex) const {
  return uiIndex < m_uiNbTexts ? m_ppszTexts[uiIndex] : nullptr;
}

// Stores the pointer without copying the table, which must therefore live as long as it is
// registered. A second registration for the same facility replaces the first.
bool ErrorTextTable::Register(const ErrorTextTable* pTable, std::uint32_t uiFacility) {
  if (uiFacility >= NB_FACILITIES) return false;
  s_apTables[uiFacility].store(pTable);
  return true;
}

// Clears the slot whichever table it holds; an unknown facility is ignored.
void ErrorTextTable::Unregister(std::uint32_t uiFacility) {
  if (uiFacility < NB_FACILITIES) s_apTables[uiFacility].store(nullptr);
}

const ErrorTextTable* ErrorTextTable::GetRegistered(std::uint32_t uiFacility) {
  return uiFacility < NB_FACILITIES ? s_apTables[uiFacility].load() : nullptr;
}

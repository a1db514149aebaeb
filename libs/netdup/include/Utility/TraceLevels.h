#pragma once
#include <cstdint>

// The middleware's trace levels, one table for every layer, so that a mask built from these names shows
// exactly the lines it names. Each trace call passes one of them to Trace::Output; a line is written when its
// level shares a bit with the trace's mask.
constexpr std::uint32_t TRACE_NEVER = 0;              // message building and reassembly, buffer growth
constexpr std::uint32_t TRACE_ERRORS = 1;             // failed checks, exceptions, invalid messages, time-outs
constexpr std::uint32_t TRACE_ACTIVITIES = 2;         // activity start
constexpr std::uint32_t TRACE_SOCKETS = 8;            // sockets, host names, LAN scan, addresses
constexpr std::uint32_t TRACE_CREATION = 0x10;        // subsystems, sessions, stations, classes, IDs, authentication
constexpr std::uint32_t TRACE_OBJDUP = 0x20;          // discovery and dataset updates of objects
constexpr std::uint32_t TRACE_OPERATIONS = 0x40;      // object operations
constexpr std::uint32_t TRACE_FAULTS = 0x80;          // faults, elections, the primary port, silences
constexpr std::uint32_t TRACE_PRIMARY_CHANGE = 0x90;  // a new primary node: seen under either bit
constexpr std::uint32_t TRACE_CHANNELS = 0x100;       // channels, connections, fault callbacks
constexpr std::uint32_t TRACE_DELETION = 0x200;       // channels, transports, endpoints, windows, queues deleted
constexpr std::uint32_t TRACE_CALLS = 0x400;          // remote method calls
constexpr std::uint32_t TRACE_PROPERTIES = 0x800;     // object property changes
constexpr std::uint32_t TRACE_MIGRATION = 0x1000;     // migrations
constexpr std::uint32_t TRACE_LOAD = 0x2000;          // load balancing
constexpr std::uint32_t TRACE_THREADS = 0x8000;       // thread creation and the running-thread count
constexpr std::uint32_t TRACE_LOCKS = 0x10000;        // read/write locks, barrier release
constexpr std::uint32_t TRACE_SPIN = 0x20000;         // spin-test progress
constexpr std::uint32_t TRACE_RATES = 0x80000;        // rate counters, link quality
constexpr std::uint32_t TRACE_QUEUES = 0x100000;      // packet queues and windows
constexpr std::uint32_t TRACE_RETRANSMISSION = 0x200000;
constexpr std::uint32_t TRACE_STATES = 0x800000;      // endpoint state transitions
constexpr std::uint32_t TRACE_JOIN = 0x1000000;       // the cluster's join protocol
constexpr std::uint32_t TRACE_CLOCK = 0x2000000;      // time synchronisation
constexpr std::uint32_t TRACE_TRANSPORT = 0x10000000; // the UDP transport
constexpr std::uint32_t TRACE_BOOKKEEPING = 0x20000000;  // cluster dispatcher, barriers, fault signalling, migrations

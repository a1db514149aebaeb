// The fuzz targets' own address-sanitizer defaults (ASAN_OPTIONS still overrides them).
//
// A freed block waits in quarantine before its memory is handed out again, so that a late use
// of it is caught. The default quarantine of 256 MB makes a target that allocates a few hundred
// kilobytes an input walk through fresh memory all the time: page faults and cold caches took
// about half of its time. An input allocates far less than 64 MB, so a block freed during one
// input stays poisoned through it and through many after it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

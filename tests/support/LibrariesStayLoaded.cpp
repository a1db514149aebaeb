// SDL's video drivers load EGL and Mesa's GL driver as a window opens and unload them as it
// closes; the blocks those keep from their start to the end of the process then lie in mappings
// that are gone, which the leak checker can neither reach nor name. Kept loaded to the end, the
// blocks stay reachable from the libraries' own globals: the checker reports our code's leaks
// alone and records each allocation with its fast unwinder, where a suppression by library needed
// the full one, which doubled a short test's processor time.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }

// Mesa's GL driver leaves runtime blocks behind each context it tears down, in mappings the leak
// checker cannot name, so programs that open GL contexts run without it; leaks of our own code
// are checked by the programs on the null back end.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

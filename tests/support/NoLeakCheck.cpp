// Linked into the programs that open a real window. The X and GL libraries SDL loads at run
// time keep a few allocations until exit and are unloaded before the leak check runs, so
// those leaks cannot even be named in a suppression; the check is off for these programs.
extern "C" int __lsan_is_turned_off() { return 1; }

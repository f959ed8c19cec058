// The export tests decode sounds in this process through GStreamer; what GLib allocates in its own
// constructors when it loads is kept for the life of the process. The leak check is told so, and
// takes full stacks (the libraries have no frame pointers) to see where an allocation was made;
// everything of ours is still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

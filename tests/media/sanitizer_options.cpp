// What GLib allocates in its own constructors when GStreamer loads it is kept for the life of the
// process. The leak check of the sanitizer builds is told so, and takes full stacks (the libraries
// have no frame pointers) so that it can see where an allocation was made; everything of ours is
// still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

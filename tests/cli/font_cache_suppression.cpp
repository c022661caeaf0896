// The plot's text goes through cairo to fontconfig, which keeps what it has read in process-wide caches
// until the process ends. Sanitizer builds' leak checker is told to pass over those, so that it reports
// only real leaks. (Ordinary builds never call this.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:_dl_map_object_deps\n";
}

// The commands load and close the module many times in one process; the C library's loader then leaves a
// stale entry in the thread's dynamic thread-local vector (LeakSanitizer's verbose log shows a 4 GB block
// at 0x5ab), and the leak checker's tracer crashes when it scans it. These programs therefore check leaks
// without thread-local storage as a root, which can only report more, and pass over the loader's own list
// of a loaded module's dependencies, which only that storage still reaches.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

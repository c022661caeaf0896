// The plot's text goes through cairo to fontconfig, which keeps what it has read in process-wide caches
// until the process ends. Sanitizer builds' leak checker is told to pass over those, so that it reports
// only real leaks. (Ordinary builds never call this.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

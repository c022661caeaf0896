// Trace points: the framework and the adapter mark interesting moments with a qualified function name, a
// line and a printf-style message. The hook writes nothing in this build; the format attribute still lets the
// compiler check every call's arguments.
#pragma once

#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline void
TracePoint(const char* /*function*/, int /*line*/, const char* /*format*/, ...) {
}

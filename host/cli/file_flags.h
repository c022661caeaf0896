// The flags every open() of the command's files adds: the descriptor is not inherited by programs started
// later, and on Windows the file is read and written as bytes (not as text with line ends translated).
#pragma once
#include <fcntl.h>

namespace orvo_cli {

#ifdef _WIN32
inline constexpr int kFileFlags = O_BINARY | O_NOINHERIT;
#else
inline constexpr int kFileFlags = O_CLOEXEC;
#endif

}  // namespace orvo_cli

// Windows builds: the system's own declarations, with the project's additions. This folder comes before
// the source tree on the include path, so module code reaches the real headers.
#pragma once

#include <windows.h>

#include "platform/orvo_platform.h"

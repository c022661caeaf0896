// The operating-system services that module code uses, declared in the shape the Windows API gives them.
// Module code includes only this header to reach the operating system; platform/linux/ implements it.
#pragma once

#include "platform/win32_gdi.h"
#include "platform/win32_kernel.h"
#include "platform/win32_registry.h"
#include "platform/win32_resources.h"
#include "platform/win32_types.h"
#include "platform/win32_user.h"

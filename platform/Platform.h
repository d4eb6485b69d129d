// The thin operating-system layer: everything above it is portable C++20 and reaches the system only here.
// Each part has a Win32 side and a POSIX side; the Windows build is the product, the POSIX build serves
// development, tests and benchmarks.
#pragma once

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "platform/Threads.h"

// Whether file permissions stop this process. Root passes over them on POSIX
// systems, so a test that relies on a mode (0555, a file without read
// permission) skips itself there. The tests that rely on modes are built off
// Windows only; on Windows this always answers false.
#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

namespace puente::test {

inline bool RootPassesFilePermissions() {
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

}  // namespace puente::test

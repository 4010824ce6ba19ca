// <windows.h> for every Bolthold source: without its GetDriveType macro, which would rename the
// platform layer's own GetDriveType (see bolthold/platform/os/Drives.h).
#pragma once

#include <windows.h>
#undef GetDriveType

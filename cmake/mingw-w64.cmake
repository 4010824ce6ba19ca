# Cross compiling for 64-bit Windows with Debian's mingw-w64 packages; the programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BOLTHOLD_MINGW_PREFIX x86_64-w64-mingw32)
# The -posix variants: the plain names use win32 threads, where GCC 12 has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${BOLTHOLD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BOLTHOLD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BOLTHOLD_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BOLTHOLD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: a dynamically linked program needs libwinpthread-1.dll next to it and exits with
# code 53, silently, without it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest and test discovery run the programs through Wine ("wine64" is not on PATH in Debian).
find_program(BOLTHOLD_WINE wine)
if(BOLTHOLD_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BOLTHOLD_WINE})
endif()

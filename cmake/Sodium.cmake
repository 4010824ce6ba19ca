# libsodium as the target Bolthold::sodium: Debian's package on Linux; for a Windows cross build, a
# static libsodium built from Debian's source package into BOLTHOLD_SODIUM_PREFIX
# (scripts/build-sodium-windows does that).
if(TARGET Bolthold::sodium)
    return()
endif()
add_library(Bolthold::sodium INTERFACE IMPORTED GLOBAL)
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(BOLTHOLD_SODIUM_PREFIX "" CACHE PATH "libsodium built for Windows (include/, lib/libsodium.a)")
    find_path(SODIUM_INCLUDE_DIR sodium.h PATHS ${BOLTHOLD_SODIUM_PREFIX}/include NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    find_library(SODIUM_LIBRARY NAMES libsodium.a PATHS ${BOLTHOLD_SODIUM_PREFIX}/lib NO_DEFAULT_PATH
                 NO_CMAKE_FIND_ROOT_PATH)
    if(NOT SODIUM_INCLUDE_DIR OR NOT SODIUM_LIBRARY)
        message(FATAL_ERROR "libsodium for Windows is missing: run scripts/build-sodium-windows and pass "
                            "-DBOLTHOLD_SODIUM_PREFIX=<its prefix>")
    endif()
    set_target_properties(Bolthold::sodium PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${SODIUM_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES ${SODIUM_LIBRARY}
        INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
    set_target_properties(Bolthold::sodium PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::SODIUM)
endif()

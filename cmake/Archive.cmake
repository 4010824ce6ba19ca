# libarchive as the target Bolthold::archive: Debian's package on Linux; for a Windows cross build,
# a static libarchive built from Debian's source package into BOLTHOLD_ARCHIVE_PREFIX
# (scripts/build-libarchive-windows does that), with no compressor.
if(TARGET Bolthold::archive)
    return()
endif()
add_library(Bolthold::archive INTERFACE IMPORTED GLOBAL)
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(BOLTHOLD_ARCHIVE_PREFIX "" CACHE PATH "libarchive built for Windows (include/, lib/libarchive.a)")
    find_path(ARCHIVE_INCLUDE_DIR archive.h PATHS ${BOLTHOLD_ARCHIVE_PREFIX}/include NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    find_library(ARCHIVE_LIBRARY NAMES libarchive.a PATHS ${BOLTHOLD_ARCHIVE_PREFIX}/lib NO_DEFAULT_PATH
                 NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ARCHIVE_INCLUDE_DIR OR NOT ARCHIVE_LIBRARY)
        message(FATAL_ERROR "libarchive for Windows is missing: run scripts/build-libarchive-windows and pass "
                            "-DBOLTHOLD_ARCHIVE_PREFIX=<its prefix>")
    endif()
    # Without LIBARCHIVE_STATIC the headers declare every function as imported from a DLL.
    set_target_properties(Bolthold::archive PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${ARCHIVE_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES ${ARCHIVE_LIBRARY}
        INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ARCHIVE REQUIRED IMPORTED_TARGET GLOBAL libarchive)
    set_target_properties(Bolthold::archive PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::ARCHIVE)
endif()

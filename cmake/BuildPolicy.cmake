# One build policy for every target of the project: the warnings, the option that makes them
# errors, the hardened release flags, and the rule that the core links no window toolkit.
# Included by the top-level CMakeLists.txt before any target is made; third-party code added with
# add_subdirectory (GoogleTest in cross builds) is shielded in tests/CMakeLists.txt.

option(BOLTHOLD_WERROR "Treat compiler warnings as errors" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor -Woverloaded-virtual
        -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
    # Clang's -Wconversion also covers sign changes, GCC's does not in C++: the same set for both.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-Wno-sign-conversion)
    endif()
    if(BOLTHOLD_WERROR)
        add_compile_options(-Werror)
    endif()
endif()

# Hardened as Debian builds its packages: this program guards a password. Windows programs get
# ASLR and DEP from the linker's defaults.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT BOLTHOLD_SANITIZE)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection
                        # Fortified functions need the optimiser; Debug builds go without.
                        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
    # The same bytes from every build folder (the Debian package is checked for it): the folder's
    # path stays out of the objects and their debugging data, as dpkg-buildflags keeps the source
    # tree's out.
    add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
endif()

# Fails the configuration when target links a Qt library, directly or through another target.
function(bolthold_forbid_toolkit target)
    # A deferred call reads its arguments when it runs: the name goes in as written now.
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _bolthold_check_no_toolkit [[${target}]] [[${target}]])")
endfunction()

function(_bolthold_check_no_toolkit root target)
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(target ${aliased})
    endif()
    get_property(checked GLOBAL PROPERTY _bolthold_toolkit_checked_${root})
    if(target IN_LIST checked)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY _bolthold_toolkit_checked_${root} ${target})
    get_target_property(imported ${target} IMPORTED)
    set(links)
    if(NOT imported)
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND links ${direct})
        endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
        list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link MATCHES "^Qt[0-9]*::" OR link MATCHES "(^|/)libQt[0-9]")
            message(FATAL_ERROR "${root} must not link a window toolkit, but it reaches ${link} through ${target}.")
        endif()
        _bolthold_check_no_toolkit(${root} ${link})
    endforeach()
endfunction()

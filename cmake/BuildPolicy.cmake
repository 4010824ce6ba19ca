# One build policy for every target of the project: the warnings, the option that makes them
# errors, the hardened release flags, and the rules that the core links no window toolkit and no
# platform adapter.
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
    _bolthold_forbid_links(${target} "a window toolkit" "^Qt[0-9]*::|(^|/)libQt[0-9]")
endfunction()

# The core stands on nothing but the standard library, the cipher and libsodium: configuring fails
# when target links a window toolkit or one of the adapters in platform/ (they implement the core's
# interfaces and link the core), directly or through another target.
function(bolthold_keep_core_apart target)
    _bolthold_forbid_links(${target} "a window toolkit or a platform adapter"
        "^Qt[0-9]*::|(^|/)libQt[0-9]|^Bolthold::platform|^bolthold_platform|(^|/)libbolthold-platform")
endfunction()

function(_bolthold_forbid_links target what pattern)
    # A deferred call reads its arguments when it runs: they go in as written now.
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL _bolthold_check_links [==[${target}]==] [==[${target}]==] [==[${what}]==] [==[${pattern}]==])")
endfunction()

# Walks everything root links, through target: the libraries it links itself (not for imported
# ones) and those it hands on to what links it.
function(_bolthold_check_links root target what pattern)
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
        set(target ${aliased})
    endif()
    get_property(checked GLOBAL PROPERTY _bolthold_links_checked_${root})
    if(target IN_LIST checked)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY _bolthold_links_checked_${root} ${target})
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
        string(REGEX REPLACE "^\\$<(LINK_ONLY|BUILD_INTERFACE):(.*)>$" "\\2" link "${link}")
        set(names ${link})
        if(TARGET ${link})
            get_target_property(linkAliased ${link} ALIASED_TARGET)
            if(linkAliased)
                list(APPEND names ${linkAliased})
            endif()
        endif()
        foreach(name IN LISTS names)
            if(name MATCHES "${pattern}")
                message(FATAL_ERROR "${root} must not link ${what}, but it reaches ${name} through ${target}.")
            endif()
        endforeach()
        _bolthold_check_links(${root} ${link} "${what}" "${pattern}")
    endforeach()
endfunction()

# Run by cpack after it has written the packages (CPACK_POST_BUILD_SCRIPTS).
# A .deb is an ar archive whose three members CPack adds with the modes their temporary files got
# from the umask; dpkg ignores those modes, but they would make the bytes depend on the umask.
# Every member gets mode 100644, as dpkg-deb writes it.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "[.]deb$")
        continue()
    endif()
    file(SIZE "${package}" size)
    file(READ "${package}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package} is not an ar archive")
    endif()
    # Each member: a 60-byte header (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n"),
    # then its data, padded to an even length.
    set(header 8)
    while(header LESS size)
        file(READ "${package}" fields OFFSET ${header} LIMIT 60)
        string(SUBSTRING "${fields}" 58 2 end)
        string(SUBSTRING "${fields}" 48 10 length)
        string(STRIP "${length}" length)
        if(NOT end STREQUAL "`\n" OR NOT length MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no archive member header at byte ${header}")
        endif()
        math(EXPR mode_offset "${header} + 40")
        execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$0\" bs=1 seek=\"$1\" conv=notrunc status=none"
                                "${package}" ${mode_offset}
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header "${header} + 60 + ${length} + ${length} % 2")
    endwhile()
endforeach()

# Read by cpack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

    # CPack gives every file and archive member in the package the time SOURCE_DATE_EPOCH, when set,
    # so that two builds of one commit give the same bytes. A value from the caller wins; otherwise
    # the last commit's time, or outside a git checkout the date of the newest changelog entry.
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch "")
        execute_process(COMMAND git -C "${CPACK_BOLTHOLD_SOURCE_DIR}" rev-parse --show-toplevel
                        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed AND top STREQUAL CPACK_BOLTHOLD_SOURCE_DIR)
            execute_process(COMMAND git -C "${CPACK_BOLTHOLD_SOURCE_DIR}" log -1 --format=%ct
                            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
        if(NOT epoch MATCHES "^[0-9]+$")
            execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_BOLTHOLD_SOURCE_DIR}/packaging/changelog"
                                    -S Timestamp
                            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
        if(NOT epoch MATCHES "^[0-9]+$")
            message(FATAL_ERROR "No time for the package's files: set SOURCE_DATE_EPOCH")
        endif()
        set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    endif()
endif()

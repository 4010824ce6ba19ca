# Run by cpack between its staging install and building the packages (CPACK_PRE_BUILD_SCRIPTS).
# The install creates folders with the umask's permissions (0750 under umask 027, say), which would
# go into the package as they are: every folder in it is 0755, as Debian wants.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
        file(CHMOD "${entry}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()

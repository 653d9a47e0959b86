# Run by CPack on the staged files before it packs them: strips every ELF file
# as Debian's dh_strip does, dropping the .comment and .note sections too.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
    if(IS_SYMLINK "${path}")
        continue()
    endif()
    file(READ "${path}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_LEXMERE_STRIP}" --remove-section=.comment --remove-section=.note "${path}"
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "strip failed on ${path}")
        endif()
    endif()
endforeach()

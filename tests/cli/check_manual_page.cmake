# Fails when groff warns about the page: a misspelt request or macro, a
# font or escape it does not know, a line it cannot break.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}")
endif()

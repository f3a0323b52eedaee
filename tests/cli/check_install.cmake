# Installs the build into a fresh staging directory and checks that the
# manual page and the bash completion are among what it holds; the staging
# directory goes, whatever the outcome.
string(RANDOM LENGTH 12 suffix)
set(stage ${WORK_DIR}/install-check-${suffix})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE output)
set(problems "")
if(NOT status EQUAL 0)
    string(APPEND problems "cmake --install failed (${status}):\n${output}\n")
endif()
foreach(file ${MANDIR}/man1/quorvane-cli.1 ${DATADIR}/bash-completion/completions/quorvane-cli)
    if(NOT EXISTS ${stage}/usr/${file} OR IS_DIRECTORY ${stage}/usr/${file})
        string(APPEND problems "not installed: /usr/${file}\n")
    endif()
endforeach()
file(REMOVE_RECURSE ${stage})
if(NOT problems STREQUAL "")
    message(FATAL_ERROR "${problems}")
endif()

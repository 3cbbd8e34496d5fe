# Installs the build into a scratch prefix and checks what landed there:
# the program and its command line, the desktop entry and the software-centre metadata, each
# valid, and the metadata naming this version.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(desktop ${PREFIX}/share/applications/keyword-zanthe.desktop)
set(metainfo ${PREFIX}/share/metainfo/com.keywordzanthe.KeywordZanthe.metainfo.xml)
foreach(f bin/keyword-zanthe bin/keyword-zanthe-cli share/applications/keyword-zanthe.desktop
          share/metainfo/com.keywordzanthe.KeywordZanthe.metainfo.xml
          share/icons/hicolor/256x256/apps/keyword-zanthe.png
          share/icons/hicolor/64x64/apps/keyword-zanthe.png
          share/keyword-zanthe/translations/keyword-zanthe_de.qm
          share/doc/keyword-zanthe/services.md share/doc/keyword-zanthe/demo-service.ini
          share/doc/keyword-zanthe/polite-requests.ini
          share/doc/keyword-zanthe/examples/volume-service.ini
          share/doc/keyword-zanthe/examples/json-search-api.ini
          share/doc/keyword-zanthe/examples/json-search-answer.json
          share/doc/keyword-zanthe/examples/link-markers.ini
          share/doc/keyword-zanthe/examples/link-markers-page.html)
    if(NOT EXISTS ${PREFIX}/${f})
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

function(check_with tool)
    find_program(found ${tool})
    if(NOT found)
        message(FATAL_ERROR "${tool} is missing (scripts/dev.sh installs it)")
    endif()
    execute_process(COMMAND ${found} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${tool} ${ARGN}:\n${out}")
    endif()
    unset(found CACHE)
endfunction()
check_with(appstreamcli validate --no-net ${metainfo})
check_with(desktop-file-validate ${desktop})

file(READ ${metainfo} text)
if(NOT text MATCHES "<release version=\"${VERSION}\" date=\"[0-9]+-[0-9]+-[0-9]+\"")
    message(FATAL_ERROR "the metainfo names no release ${VERSION}")
endif()

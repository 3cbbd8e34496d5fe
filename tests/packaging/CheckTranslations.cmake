# Every text of the sources is translated: lupdate runs over src/ into a
# scratch copy of each language's .ts file, which must then hold no
# unfinished message. A text wrapped in tr() and not yet translated fails
# here, naming it; `cmake --build build --target update_translations` puts
# it into translations/ to be translated.
#   cmake -DLUPDATE=... -DSOURCES=<src folder> -DSCRATCH=<folder> -DTS_FILES=<a;b> -P CheckTranslations.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(failures "")
foreach(ts ${TS_FILES})
    get_filename_component(name ${ts} NAME)
    configure_file(${ts} ${SCRATCH}/${name} COPYONLY)
    execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete ${SOURCES}
                            -ts ${SCRATCH}/${name}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}:\n${out}")
    endif()
    file(READ ${SCRATCH}/${name} text)
    string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\""
           unfinished "${text}")
    foreach(entry ${unfinished})
        string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" source "${entry}")
        string(APPEND failures "  ${name}: ${source}\n")
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "messages without a translation:\n${failures}")
endif()

# `cpack -G DEB` in the build folder: a Debian package of what `cmake --install`
# puts in /usr. Its dependencies come from dpkg-shlibdeps on the installed
# binary (Qt, libcurl, ICU, zlib), so they match the libraries it was built
# against.
set(CPACK_PACKAGE_NAME keyword-zanthe)
set(CPACK_PACKAGE_VENDOR "Keyword Zanthe")
set(CPACK_PACKAGE_CONTACT "Keyword Zanthe <support@keywordzanthe.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Keyword Zanthe is a desktop program for keyword research. Starting from a\n"
    "main keyword it gathers related phrases from a keyword-suggestion service,\n"
    "then asks three search engines how many results each reports for every\n"
    "phrase. Results are sorted, saved as CSV or tab-separated text and read back.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# Debian's version: the upstream one and a package revision.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# What Debian wants beside the programs: the copyright, a Debian changelog and
# the manual pages, the last two compressed as dh_compress would.
set(ZANTHE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
execute_process(COMMAND date -u -R -d "${ZANTHE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE ZANTHE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.Debian.in
               ${PROJECT_BINARY_DIR}/data/changelog.Debian @ONLY)
set(ZANTHE_COMPRESSED)
foreach(pair "${PROJECT_BINARY_DIR}/data/changelog.Debian" "${PROJECT_SOURCE_DIR}/data/keyword-zanthe.1"
             "${PROJECT_SOURCE_DIR}/data/keyword-zanthe-cli.1")
    get_filename_component(name ${pair} NAME)
    set(out ${PROJECT_BINARY_DIR}/data/${name}.gz)
    add_custom_command(OUTPUT ${out} COMMAND gzip -9nc ${pair} > ${out} DEPENDS ${pair}
                       COMMENT "Compressing ${name}" VERBATIM)
    list(APPEND ZANTHE_COMPRESSED ${out})
endforeach()
add_custom_target(zanthe_package_docs ALL DEPENDS ${ZANTHE_COMPRESSED})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_BINARY_DIR}/data/changelog.Debian.gz
        DESTINATION ${ZANTHE_DOC_DIR})
# How to write a services.ini, and samples to start from (an installed copy reads
# ~/.config/keyword-zanthe/services.ini: its own folder is not the user's).
install(FILES ${PROJECT_SOURCE_DIR}/docs/services.md
              ${PROJECT_SOURCE_DIR}/data/services-examples/demo-service.ini
              ${PROJECT_SOURCE_DIR}/data/services-examples/polite-requests.ini
        DESTINATION ${ZANTHE_DOC_DIR})
# The worked examples of docs/services.md: engines with result links, a
# volume service, and the answers they read.
install(FILES ${PROJECT_SOURCE_DIR}/docs/examples/volume-service.ini
              ${PROJECT_SOURCE_DIR}/docs/examples/json-search-api.ini
              ${PROJECT_SOURCE_DIR}/docs/examples/json-search-answer.json
              ${PROJECT_SOURCE_DIR}/docs/examples/link-markers.ini
              ${PROJECT_SOURCE_DIR}/docs/examples/link-markers-page.html
        DESTINATION ${ZANTHE_DOC_DIR}/examples)
install(FILES ${PROJECT_BINARY_DIR}/data/keyword-zanthe.1.gz
              ${PROJECT_BINARY_DIR}/data/keyword-zanthe-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(CPack)

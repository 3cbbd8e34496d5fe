# Compiler warnings for the project's own targets only: the imported ones
# (Qt, libcurl, cpp-httplib) are included as system headers and stay quiet.
# CI turns ZANTHE_WERROR on, so a new warning fails the build there.
option(ZANTHE_WERROR "Treat the project's compiler warnings as errors" OFF)

set(ZANTHE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion)
if(ZANTHE_WERROR)
    list(APPEND ZANTHE_WARNING_FLAGS -Werror)
endif()

# Every executable and static library defined in `dir` and below (the
# generated resource object libraries are left alone).
function(zanthe_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
            target_compile_options(${target} PRIVATE ${ZANTHE_WARNING_FLAGS})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        zanthe_warnings(${subdir})
    endforeach()
endfunction()

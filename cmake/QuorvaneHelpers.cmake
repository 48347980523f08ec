# quorvane_library(<target> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library per source folder: every .cpp/.h in the calling folder (not below) belongs to it.
function(quorvane_library target)
    cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;EXTRA_SOURCES" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _sources AND NOT ARG_EXTRA_SOURCES)
        # A folder that has no code yet still names its dependencies.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_LIBS})
        return()
    endif()
    add_library(${target} STATIC ${_sources} ${ARG_EXTRA_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# quorvane_test(<name> SOURCES ... LIBS ... [XVFB] [MEMCHECK])
# A QtTest executable registered with CTest. Offscreen platform, or with XVFB a real X server of the
# test's own with the openbox window manager (scripts/with-x11-desktop.sh).
# MEMCHECK: with QUORVANE_VALGRIND, the test runs under valgrind's memcheck and fails on any error
# it reports. That finds memory faults inside the system's libraries, which the sanitizers of the
# Debug build do not instrument (animations evaluated by QtCore, for one).
function(quorvane_test name)
    cmake_parse_arguments(ARG "XVFB;MEMCHECK" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test quorvane_testsupport ${ARG_LIBS})
    set(_command $<TARGET_FILE:${name}>)
    if(ARG_MEMCHECK AND QUORVANE_VALGRIND)
        find_program(VALGRIND_PROGRAM valgrind REQUIRED)
        # Leaks are judged by the Debug build's LeakSanitizer; memcheck looks for bad reads and writes.
        set(_command ${VALGRIND_PROGRAM} --tool=memcheck --error-exitcode=1 --leak-check=no
            --suppressions=${PROJECT_SOURCE_DIR}/tests/valgrind.supp --gen-suppressions=all ${_command})
    endif()
    if(ARG_XVFB)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-x11-desktop.sh ${_command})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb")
        # libxkbcommon-x11 hands strndup a bound longer than the string it copies, which is valid C
        # but trips the sanitizer's strict string checks as soon as Qt connects to the X server.
        # Appended, so the other options of the run stay as they are.
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
    else()
        add_test(NAME ${name} COMMAND ${_command})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    if(ARG_MEMCHECK AND QUORVANE_VALGRIND)
        # Under memcheck these are the slowest tests: start them first.
        set_tests_properties(${name} PROPERTIES COST 1000)
    endif()
    # The leak suppressions for system libraries travel with the test, so a plain ctest run
    # judges leaks as the CI does.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
        "QUORVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output"
        "QUORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

# quorvane_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program (never run by CTest).
function(quorvane_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()

# Adds every immediate subfolder of the calling folder that has a CMakeLists.txt.
function(quorvane_add_subfolders)
    file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _children)
    foreach(_child ${_children})
        if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
            add_subdirectory(${_child})
        endif()
    endforeach()
endfunction()

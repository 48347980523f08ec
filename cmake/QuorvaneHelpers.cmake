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
    if(QUORVANE_SHARED_LIBS)
        add_library(${target} SHARED ${_sources} ${ARG_EXTRA_SOURCES})
    else()
        add_library(${target} STATIC ${_sources} ${ARG_EXTRA_SOURCES})
        # A plug-in links its own copy of these; Qt's targets ask for position-independent code, but
        # a library that links no Qt must ask itself.
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    if(QUORVANE_UNITY_BUILD)
        # The folder's sources compiled a batch at a time: the Qt and standard headers are read, and
        # their inline code emitted, once per batch rather than once per file.
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# _quorvane_moc(<target> <sources>...): moc for a test or benchmark program without Qt's automatic
# moc, which would run a scan, a compiler call and a compilation of its own for each of the many
# programs. A source that declares a QObject is run through moc: "x.cpp" gives "x.moc", which it
# includes, and a header "x.h" listed or beside "x.cpp" gives "moc_x.cpp", compiled with the program.
function(_quorvane_moc target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    set(_folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    set(_headers "")
    foreach(_source ${ARGN})
        get_filename_component(_path ${_source} ABSOLUTE)
        get_filename_component(_base ${_path} NAME_WE)
        get_filename_component(_dir ${_path} DIRECTORY)
        if(_path MATCHES "\\.cpp$")
            file(STRINGS ${_path} _declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
            if(_declares)
                qt6_generate_moc(${_path} ${_folder}/${_base}.moc TARGET ${target})
                target_sources(${target} PRIVATE ${_folder}/${_base}.moc)
            endif()
            if(EXISTS ${_dir}/${_base}.h)
                list(APPEND _headers ${_dir}/${_base}.h)
            endif()
        elseif(_path MATCHES "\\.h$")
            list(APPEND _headers ${_path})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES _headers)
    foreach(_header ${_headers})
        file(STRINGS ${_header} _declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(_declares)
            get_filename_component(_base ${_header} NAME_WE)
            qt6_generate_moc(${_header} ${_folder}/moc_${_base}.cpp TARGET ${target})
            target_sources(${target} PRIVATE ${_folder}/moc_${_base}.cpp)
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${_folder})
endfunction()

# quorvane_opens_plugins(<target>): a test or benchmark program that may open the plug-ins. They are
# built before it, and it searches the build tree's folder of them (PluginLibrary), which the
# programs people run never do: they look beside themselves only.
function(quorvane_opens_plugins target)
    add_dependencies(${target} quorvane_plugins)
    target_link_libraries(${target} PRIVATE quorvane_platform_build_tree_plugins)
endfunction()

# quorvane_test(<name> SOURCES ... LIBS ... [XVFB] [MEMCHECK] [WITHOUT_PLUGINS])
# A QtTest executable registered with CTest. Offscreen platform, or with XVFB a real X server of the
# test's own with the openbox window manager (scripts/with-x11-desktop.sh).
# WITHOUT_PLUGINS: the program searches its own folder for plug-ins, as an installed program whose
# plug-ins are missing, though the build tree's are built.
# MEMCHECK: with QUORVANE_VALGRIND, the test runs under valgrind's memcheck and fails on any error
# it reports. That finds memory faults inside the system's libraries, which the sanitizers of the
# Debug build do not instrument (animations evaluated by QtCore, for one).
function(quorvane_test name)
    cmake_parse_arguments(ARG "XVFB;MEMCHECK;WITHOUT_PLUGINS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test quorvane_testsupport ${ARG_LIBS})
    _quorvane_moc(${name} ${ARG_SOURCES})
    # What a test reaches may open a plug-in.
    if(ARG_WITHOUT_PLUGINS)
        add_dependencies(${name} quorvane_plugins)
    else()
        quorvane_opens_plugins(${name})
    endif()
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
    if(ARG_MEMCHECK)
        set_property(TEST ${name} APPEND PROPERTY LABELS release)
    endif()
    # Which tests the Release build keeps is decided once the folder has said all it says of them.
    get_directory_property(_scoped QUORVANE_TEST_SCOPE_DEFERRED)
    if(NOT _scoped)
        set_directory_properties(PROPERTIES QUORVANE_TEST_SCOPE_DEFERRED ON)
        cmake_language(DEFER CALL _quorvane_test_scope)
    endif()
    # The leak suppressions for system libraries travel with the test, so a plain ctest run
    # judges leaks as the CI does.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
        "QUORVANE_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output"
        "QUORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

# The Release build exists for what only an uninstrumented build shows: the views that animate, under
# memcheck (MEMCHECK), and the programs users run, started whole by the end-to-end tests (the tests
# that depend on the `quorvane` target). Those carry the label "release"; with QUORVANE_TEST_SCOPE
# "release" the other test programs of the folder are neither built nor run there, as the Debug
# build runs them all.
set(QUORVANE_TEST_SCOPE "all" CACHE STRING "Which tests this build makes: all, or release (see above)")
set_property(CACHE QUORVANE_TEST_SCOPE PROPERTY STRINGS all release)
function(_quorvane_test_scope)
    get_directory_property(_tests TESTS)
    foreach(_test ${_tests})
        if(TARGET ${_test})
            get_target_property(_depends ${_test} MANUALLY_ADDED_DEPENDENCIES)
            if(_depends AND "quorvane" IN_LIST _depends)
                set_property(TEST ${_test} APPEND PROPERTY LABELS release)
            endif()
        endif()
        get_test_property(${_test} LABELS _labels)
        if(QUORVANE_TEST_SCOPE STREQUAL "release" AND NOT (_labels AND "release" IN_LIST _labels))
            set_tests_properties(${_test} PROPERTIES DISABLED ON)
            if(TARGET ${_test})
                set_target_properties(${_test} PROPERTIES EXCLUDE_FROM_ALL ON)
            endif()
        endif()
    endforeach()
endfunction()

# A library a test preloads into the programs it starts (LD_PRELOAD), built from `source` as
# `target`; the test reads its path as the macro `define`. Uninstrumented, with no sanitizer of its
# own: it comes before the sanitizer's runtime among the libraries of an instrumented program.
function(quorvane_test_preload test target source define)
    add_library(${target} MODULE ${source})
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
    add_dependencies(${test} ${target})
    target_compile_definitions(${test} PRIVATE ${define}="$<TARGET_FILE:${target}>")
endfunction()

# quorvane_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program (never run by CTest).
function(quorvane_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
    _quorvane_moc(${name} ${ARG_SOURCES})
    quorvane_opens_plugins(${name})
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

# quorvane_plugin(<target> LIBS ...): the folder's sources as a Qt plug-in (a module the program opens
# on first use, see platform/PluginLibrary.h), in the folder "plugins" beside the application, in
# the build tree as once installed. In the static build the plug-in carries its own copy of the
# project's code it links; none of it is exported, so the program's copy and the plug-in's never meet.
add_custom_target(quorvane_plugins)
function(quorvane_plugin target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} MODULE ${_sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${QUORVANE_PLUGIN_BUILD_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(NOT QUORVANE_SHARED_LIBS)
        target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
    endif()
    if(QUORVANE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
    add_dependencies(quorvane_plugins ${target})
    include(GNUInstallDirs)
    install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/quorvane/plugins")
endfunction()

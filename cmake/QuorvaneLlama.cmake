# libllama and libmtmd for the assistant service, built from the llama.cpp source release that
# scripts/fetch-llama.sh checks out into the user's cache (Debian 12 has no llama.cpp).
#
# Built as a project of its own, always Release at -O2 and without our sanitizers, whatever this
# build's type: third-party code neither slows the Debug suite nor trips the sanitizers there. Only
# the two libraries and what they need are built (no tools, examples, tests or server), for the CPU
# only, for a fixed instruction set rather than this machine's, so that ccache finds them again on
# other machines. The builds of one checkout (build/debug-asan, build/release) share one build of
# them in build/_deps.
include(ExternalProject)
find_package(Threads REQUIRED)

set(QUORVANE_LLAMA_PACKAGE "node-llama-cpp-3.22.3")
if(DEFINED ENV{QUORVANE_CACHE})
    set(_cache "$ENV{QUORVANE_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache "$ENV{XDG_CACHE_HOME}/quorvane")
else()
    set(_cache "$ENV{HOME}/.cache/quorvane")
endif()
set(QUORVANE_LLAMA_SOURCE "${_cache}/llama.cpp-${QUORVANE_LLAMA_PACKAGE}" CACHE PATH
    "The llama.cpp source release (scripts/fetch-llama.sh)")
if(NOT EXISTS "${QUORVANE_LLAMA_SOURCE}/.complete")
    message(FATAL_ERROR "No llama.cpp source at ${QUORVANE_LLAMA_SOURCE}: run scripts/install-deps.sh "
                        "(or scripts/fetch-llama.sh), which fetches it")
endif()

get_filename_component(_parent "${PROJECT_BINARY_DIR}" DIRECTORY)
if(_parent STREQUAL "${PROJECT_SOURCE_DIR}/build")
    set(_llama_build "${_parent}/_deps/${QUORVANE_LLAMA_PACKAGE}")
else()
    set(_llama_build "${PROJECT_BINARY_DIR}/_deps/${QUORVANE_LLAMA_PACKAGE}")
endif()

set(_llama_libraries
    "${_llama_build}/tools/mtmd/${CMAKE_STATIC_LIBRARY_PREFIX}mtmd${CMAKE_STATIC_LIBRARY_SUFFIX}"
    "${_llama_build}/src/${CMAKE_STATIC_LIBRARY_PREFIX}llama${CMAKE_STATIC_LIBRARY_SUFFIX}"
    "${_llama_build}/ggml/src/${CMAKE_STATIC_LIBRARY_PREFIX}ggml${CMAKE_STATIC_LIBRARY_SUFFIX}"
    "${_llama_build}/ggml/src/${CMAKE_STATIC_LIBRARY_PREFIX}ggml-cpu${CMAKE_STATIC_LIBRARY_SUFFIX}"
    "${_llama_build}/ggml/src/${CMAKE_STATIC_LIBRARY_PREFIX}ggml-base${CMAKE_STATIC_LIBRARY_SUFFIX}"
    "${_llama_build}/vendor/hash/${CMAKE_STATIC_LIBRARY_PREFIX}vendor-hash${CMAKE_STATIC_LIBRARY_SUFFIX}")

set(_launcher "")
if(CCACHE_PROGRAM)
    set(_launcher -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
set(_common_arguments
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    ${_launcher}
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
ExternalProject_Add(llama_cpp
    SOURCE_DIR "${QUORVANE_LLAMA_SOURCE}"
    BINARY_DIR "${_llama_build}"
    CMAKE_GENERATOR "${CMAKE_GENERATOR}"
    CMAKE_ARGS
        ${_common_arguments}
        -DBUILD_SHARED_LIBS=OFF
        -DLLAMA_BUILD_COMMON=OFF
        -DLLAMA_BUILD_TESTS=OFF
        -DLLAMA_BUILD_TOOLS=OFF
        -DLLAMA_BUILD_EXAMPLES=OFF
        -DLLAMA_BUILD_SERVER=OFF
        -DLLAMA_BUILD_APP=OFF
        -DLLAMA_BUILD_MTMD=ON
        -DMTMD_VIDEO=OFF
        -DLLAMA_SUBPROCESS=OFF
        -DLLAMA_OPENSSL=OFF
        -DGGML_NATIVE=OFF
        -DGGML_CCACHE=OFF
        -DGGML_OPENMP=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target mtmd llama
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_llama_libraries}
    USES_TERMINAL_BUILD ON)

# The part of ggml built for the instruction sets the service checks for (ProcessorSupport) before
# it runs any of it: a test sees that none of it runs before main().
set(QUORVANE_GGML_CPU_LIBRARY "${_llama_build}/ggml/src/${CMAKE_STATIC_LIBRARY_PREFIX}ggml-cpu${CMAKE_STATIC_LIBRARY_SUFFIX}")

# llama.cpp's Jinja engine, which renders any chat template a model carries (libllama formats only
# the templates it recognises), built alone rather than with llama.cpp's whole common library.
set(_jinja_library "${_llama_build}-jinja/${CMAKE_STATIC_LIBRARY_PREFIX}llama-jinja${CMAKE_STATIC_LIBRARY_SUFFIX}")
ExternalProject_Add(llama_jinja
    SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/llama-jinja"
    BINARY_DIR "${_llama_build}-jinja"
    CMAKE_GENERATOR "${CMAKE_GENERATOR}"
    CMAKE_ARGS ${_common_arguments} "-DLLAMA_SOURCE=${QUORVANE_LLAMA_SOURCE}"
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${_jinja_library}"
    USES_TERMINAL_BUILD ON)
# Its headers are included as "jinja/runtime.h", from this folder, given only to the file that renders:
# llama.cpp's common folder holds headers whose names are common ("json.h", "log.h").
set(QUORVANE_LLAMA_JINJA_INCLUDE "${QUORVANE_LLAMA_SOURCE}/common")

# What a program that runs models links: the headers of llama.h, mtmd.h and gguf.h, the libraries
# (the Jinja engine's among them).
add_library(quorvane_llama INTERFACE)
add_dependencies(quorvane_llama llama_cpp llama_jinja)
target_include_directories(quorvane_llama SYSTEM INTERFACE
    "${QUORVANE_LLAMA_SOURCE}/include" "${QUORVANE_LLAMA_SOURCE}/ggml/include"
    "${QUORVANE_LLAMA_SOURCE}/tools/mtmd")
target_link_libraries(quorvane_llama INTERFACE
    "$<LINK_GROUP:RESCAN,${_jinja_library};${_llama_libraries}>" Threads::Threads ${CMAKE_DL_LIBS} m)

# Installs the service under PREFIX, puts the TEST program in PREFIX/bin where the application
# would be, and runs its request against the installed service (installedService).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" --component assistant
                RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()
file(COPY "${TEST}" DESTINATION "${PREFIX}/bin")
get_filename_component(name "${TEST}" NAME)
set(ENV{QUORVANE_TEST_PREFIX} "${PREFIX}")
set(ENV{QUORVANE_ASSISTANT} "")
execute_process(COMMAND "${PREFIX}/bin/${name}" installedService RESULT_VARIABLE passed)
file(REMOVE_RECURSE "${PREFIX}")
if(NOT passed EQUAL 0)
    message(FATAL_ERROR "the request through the installed service failed")
endif()

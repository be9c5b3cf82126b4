# A result cache hit answered by the front door before the request is made,
# against the same request taken the whole way: the test AppLogics and the test.
gx_add_module(NAME gxtest_cacheprobe TEST_ONLY
  CLASSID "{7E11A0F2-5A3E-4B1D-9C00-0000000000F2}" "{7E11A0F3-5A3E-4B1D-9C00-0000000000F3}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cache_probe_applogic.cpp)

add_executable(cached_ahead_test ${CMAKE_CURRENT_LIST_DIR}/cached_ahead_test.cpp)
target_link_libraries(cached_ahead_test PRIVATE gx_headers gxbase GTest::gtest_main Threads::Threads)
target_include_directories(cached_ahead_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/engine/tests
                           ${CMAKE_SOURCE_DIR}/examples/testing)
target_compile_definitions(cached_ahead_test PRIVATE
  GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
  GX_EXAMPLE_DIR="${CMAKE_SOURCE_DIR}/examples")
add_dependencies(cached_ahead_test gxengine gxconn helloapp reqmanager reqsteps repository templates expreval
  protocols adminclient adminproto gxtest_cacheprobe)
add_test(NAME cached_ahead_test COMMAND cached_ahead_test)

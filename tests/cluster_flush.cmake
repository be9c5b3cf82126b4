# The result cache's cluster flush between two server instances: the
# AppLogic that purges Hello, and the test.
gx_add_module(NAME gxtest_purgehello TEST_ONLY
  CLASSID "{7E11A0F1-5A3E-4B1D-9C00-0000000000F1}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/purge_hello_applogic.cpp)

add_executable(cluster_flush_test ${CMAKE_CURRENT_LIST_DIR}/cluster_flush_test.cpp)
target_link_libraries(cluster_flush_test PRIVATE gx_headers gxbase GTest::gtest_main Threads::Threads)
target_include_directories(cluster_flush_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/engine/tests)
target_compile_definitions(cluster_flush_test PRIVATE
  GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
  GX_EXAMPLE_DIR="${CMAKE_SOURCE_DIR}/examples")
add_dependencies(cluster_flush_test gxengine gxconn helloapp reqmanager reqsteps repository templates expreval
  protocols adminclient adminproto gxtest_purgehello)
add_test(NAME cluster_flush_test COMMAND cluster_flush_test)
set_tests_properties(cluster_flush_test PROPERTIES
  ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

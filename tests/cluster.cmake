# The cluster harness's tests: engines in network namespaces of their own,
# all inside the private namespace that tests/netns_run makes.
add_executable(engines_cluster_test ${CMAKE_CURRENT_LIST_DIR}/cluster_test.cpp)
target_link_libraries(engines_cluster_test PRIVATE gx_headers gxconn_objects gx_module_glue gxbase GTest::gtest_main
  Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(engines_cluster_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/platform/engine/tests
  ${CMAKE_SOURCE_DIR}/platform/engine/conn ${CMAKE_SOURCE_DIR}/platform/engine/conn/tests)
target_compile_definitions(engines_cluster_test PRIVATE
  GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
  GX_TEST_LIB_DIR="$<TARGET_FILE_DIR:gxtest_prot>"
  GX_MODULE_REGISTRY_FILE="${CMAKE_BINARY_DIR}/share/gx/modules.txt")
add_dependencies(engines_cluster_test gxengine gxconn protocols gxtest_prot)
add_test(NAME engines_cluster_test COMMAND ${CMAKE_CURRENT_LIST_DIR}/netns_run $<TARGET_FILE:engines_cluster_test>)
set_tests_properties(engines_cluster_test PROPERTIES
  ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

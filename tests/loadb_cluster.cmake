# The load balancer across three server instances on addresses of their own
# (the cluster harness), exchanging figures over group messaging.
add_executable(engines_loadb_cluster_test ${CMAKE_CURRENT_LIST_DIR}/loadb_cluster_test.cpp)
target_link_libraries(engines_loadb_cluster_test PRIVATE gx_headers gxconn_objects gx_module_glue gxbase GTest::gtest_main
  Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(engines_loadb_cluster_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/platform/engine/tests
  ${CMAKE_SOURCE_DIR}/platform/engine/conn ${CMAKE_SOURCE_DIR}/platform/engine/conn/tests)
target_compile_definitions(engines_loadb_cluster_test PRIVATE
  GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
  GX_TEST_LIB_DIR="$<TARGET_FILE_DIR:gxtest_engines>"
  GX_MODULE_REGISTRY_FILE="${CMAKE_BINARY_DIR}/share/gx/modules.txt"
  GX_GMS_PEER="${CMAKE_SOURCE_DIR}/core/group_messaging/tests/gms_peer.py")
add_dependencies(engines_loadb_cluster_test gxengine gxconn protocols reqmanager repository reqsteps reqremote
  gxtest_engines groupmsg loadbalance)
add_test(NAME engines_loadb_cluster_test COMMAND ${CMAKE_CURRENT_LIST_DIR}/netns_run $<TARGET_FILE:engines_loadb_cluster_test>)
set_tests_properties(engines_loadb_cluster_test PROPERTIES
  ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

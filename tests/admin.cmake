# The administration server's engines as processes: tas_core's objects in
# the test process (or the program tas) over real gxengine processes and
# over the fake engine that misbehaves on purpose.
add_executable(tas_fake_engine ${CMAKE_CURRENT_LIST_DIR}/admin/fake_engine.cpp)
target_link_libraries(tas_fake_engine PRIVATE gxconn_objects gx_module_glue gx_headers gxbase Threads::Threads)
target_include_directories(tas_fake_engine PRIVATE ${CMAKE_SOURCE_DIR}/platform/engine/conn)

find_package(SQLite3 REQUIRED)
get_directory_property(GX_ADMIN_EXAMPLE_TARGETS DIRECTORY ${CMAKE_SOURCE_DIR}/examples DEFINITION GX_EXAMPLE_TARGETS)

# gx_admin_test(name [NETNS]): with NETNS the test runs through
# tests/netns_run.
function(gx_admin_test name)
  set(target admin_${name})
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/admin/${name}.cpp)
  target_link_libraries(${target} PRIVATE tas_core tasclient gxconn_objects gx_module_glue gxauth_passwords SQLite::SQLite3 GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/admin ${CMAKE_SOURCE_DIR}/core/admin_server/tests
                             ${CMAKE_SOURCE_DIR}/platform/engine/tests
                             ${CMAKE_SOURCE_DIR}/examples/testing)
  target_compile_definitions(${target} PRIVATE
    GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
    GX_EXAMPLE_DIR="${CMAKE_SOURCE_DIR}/examples"
    FAKE_ENGINE_PATH="$<TARGET_FILE:tas_fake_engine>"
    TAS_PATH="$<TARGET_FILE:tas>"
    TASCTL_PATH="$<TARGET_FILE:tasctl>")
  add_dependencies(${target} tas tasctl tas_fake_engine gxauth ${GX_ADMIN_EXAMPLE_TARGETS})
  if("${ARGN}" STREQUAL "NETNS")
    add_test(NAME ${target} COMMAND ${CMAKE_CURRENT_LIST_DIR}/netns_run $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${target} COMMAND ${target})
  endif()
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

gx_admin_test(tas_fake_engines_test)
gx_admin_test(tas_demo_engines_test)
gx_admin_test(tas_process_engines_test)
gx_admin_test(tas_instance_commands_test)
gx_admin_test(tas_module_commands_test)
gx_admin_test(tas_alerts_test)
# The SNMP subagent against net-snmp's snmpd and snmptrapd of the test's own.
gx_admin_test(tas_snmp_test)
target_include_directories(admin_tas_snmp_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/smux/tests
  ${CMAKE_SOURCE_DIR}/platform/engine/conn)
target_include_directories(admin_tas_demo_engines_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/smux/tests)

# Two administration servers in network namespaces of their own, inside the
# private namespace of tests/netns_run, never on the machine's interfaces.
gx_admin_test(tas_cluster_test NETNS)
target_include_directories(admin_tas_cluster_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_SOURCE_DIR}/platform/engine/conn ${CMAKE_SOURCE_DIR}/platform/engine/conn/tests)
target_compile_definitions(admin_tas_cluster_test PRIVATE
  GX_GMS_PEER="${CMAKE_SOURCE_DIR}/core/group_messaging/tests/gms_peer.py"
  GX_TEST_LIB_DIR="${CMAKE_BINARY_DIR}/lib" GX_MODULE_REGISTRY_FILE="${CMAKE_BINARY_DIR}/share/gx/modules.txt")
add_dependencies(admin_tas_cluster_test groupmsg gxtest_admin)

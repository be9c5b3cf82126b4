# Remote requests and the unit binder across engine processes: the test
# AppLogics that say which engine ran them, and the tests around them.
gx_add_module(NAME gxtest_engines TEST_ONLY
  CLASSID "{5A3E0060-1111-2222-3344-556677889961}" "{5A3E0060-1111-2222-3344-556677889962}"
          "{5A3E0060-1111-2222-3344-556677889963}" "{5A3E0060-1111-2222-3344-556677889965}"
          "{5A3E0060-1111-2222-3344-556677889966}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_number_applogic.cpp)
gx_add_module(NAME gxtest_loadb TEST_ONLY
  CLASSID "{5A3E0060-1111-2222-3344-556677889970}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_load_balancer.cpp)

# engines_<name>: one test program of this group, run with the engines it starts.
function(gx_engines_test name)
  cmake_parse_arguments(T "" "" "LINK;INCLUDE" ${ARGN})
  set(target engines_${name})
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${target} PRIVATE gx_headers ${T_LINK} gxbase GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/platform/engine/tests ${T_INCLUDE})
  target_compile_definitions(${target} PRIVATE
    GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
    GX_TEST_LIB_DIR="$<TARGET_FILE_DIR:gxtest_engines>"
    GX_MODULE_REGISTRY_FILE="${CMAKE_BINARY_DIR}/share/gx/modules.txt")
  add_dependencies(${target} gxengine gxconn protocols reqmanager repository reqsteps reqremote binder gxtest_engines gxtest_loadb)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

gx_engines_test(remote_engine_test
  LINK reqremote_objects protocols_objects gxconn_objects gx_module_glue
  INCLUDE ${CMAKE_SOURCE_DIR}/core/requests/remote/tests ${CMAKE_SOURCE_DIR}/platform/engine/conn/tests)

gx_engines_test(unit_binder_engines_test)

gx_engines_test(loadb_engines_test)
add_dependencies(engines_loadb_engines_test loadbalance)

gx_engines_test(dsync_engines_test)
add_dependencies(engines_dsync_engines_test distsync)

# Sessions over HTTP: the test AppLogic that makes and reads a session.
gx_add_module(NAME gxtest_sessions TEST_ONLY
  CLASSID "{5A3E0060-1111-2222-3344-556677889964}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_applogic.cpp)
gx_engines_test(sessions_engine_test)
add_dependencies(engines_sessions_engine_test distsync statetree sessions gxtest_sessions)

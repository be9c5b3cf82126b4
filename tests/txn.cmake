# Global transactions in engine processes: the test library (a module that
# registers PostgreSQL databases with the transaction manager, the
# TxnTransfer AppLogic, TxnCaller and TxnCallee that carry a transaction to
# another engine, and the hand-made peer of bench/txn_remote_bench), the
# test that kills an engine at random moments, and the two-engine test.
gx_add_module(NAME gxtest_txn TEST_ONLY
  CLASSID "{5A3E0060-1111-2222-3344-556677889980}" "{5A3E0060-1111-2222-3344-556677889981}"
          "{5A3E0060-1111-2222-3344-556677889982}" "{5A3E0060-1111-2222-3344-556677889983}"
          "{5A3E0060-1111-2222-3344-556677889984}" "{5A3E0060-1111-2222-3344-556677889985}"
          "{5A3E0060-1111-2222-3344-556677889986}" "{5A3E0060-1111-2222-3344-556677889987}"
          "{5A3E0060-1111-2222-3344-556677889988}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/txn_transfer_applogic.cpp ${CMAKE_CURRENT_LIST_DIR}/txn_remote_applogic.cpp
          ${CMAKE_CURRENT_LIST_DIR}/txn_hand_applogic.cpp ${CMAKE_CURRENT_LIST_DIR}/txn_bean_applogic.cpp
          ${CMAKE_CURRENT_LIST_DIR}/txn_admin_applogic.cpp
  LINK gxpgxa EncServer_nodce gxtest_bean_container)
# Under the sanitizers: the undefined-behaviour checker's test of a virtual
# call needs the class's type information, and libtxnmanager keeps that of
# GXTxnCommMgr (reached through pGlblTxnCommMgr) hidden; the module would
# not load.
if(GX_SANITIZE)
  target_compile_options(gxtest_txn PRIVATE -fno-sanitize=vptr)
endif()
# The hand-made peer's decisions go to the benchmarks' group-committed log.
target_include_directories(gxtest_txn PRIVATE ${CMAKE_SOURCE_DIR}/platform/txkit/include
                           ${CMAKE_SOURCE_DIR}/core/transactions/manager ${CMAKE_SOURCE_DIR}/bench
                           ${CMAKE_SOURCE_DIR}/core/transactions/manager/tests)

gx_engines_test(txn_engines_test LINK gxpgxa
  INCLUDE ${CMAKE_SOURCE_DIR}/core/data/testing ${CMAKE_SOURCE_DIR}/platform/txkit/pg_xa/tests)
add_dependencies(engines_txn_engines_test txnmanager gxtest_txn EncServer_nodce)

gx_engines_test(txn_remote_test LINK gxpgxa
  INCLUDE ${CMAKE_SOURCE_DIR}/core/data/testing ${CMAKE_SOURCE_DIR}/platform/txkit/pg_xa/tests)
add_dependencies(engines_txn_remote_test txnmanager gxtest_txn EncServer_nodce)

# Kind-10 messages on the cluster harness (tests/netns_run): a proven peer
# sending in another engine's name.
add_executable(engines_txn_cluster_test ${CMAKE_CURRENT_LIST_DIR}/txn_cluster_test.cpp)
target_link_libraries(engines_txn_cluster_test PRIVATE gx_headers gxconn_objects gx_module_glue gxbase GTest::gtest_main
  Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(engines_txn_cluster_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/platform/engine/tests
  ${CMAKE_SOURCE_DIR}/platform/engine/conn ${CMAKE_SOURCE_DIR}/platform/engine/conn/tests)
target_compile_definitions(engines_txn_cluster_test PRIVATE
  GX_ENGINE_BIN_DIR="$<TARGET_FILE_DIR:gxengine>"
  GX_TEST_LIB_DIR="$<TARGET_FILE_DIR:gxtest_prot>"
  GX_MODULE_REGISTRY_FILE="${CMAKE_BINARY_DIR}/share/gx/modules.txt")
add_dependencies(engines_txn_cluster_test gxengine gxconn protocols reqmanager gxtest_prot txnmanager EncServer_nodce)
add_test(NAME engines_txn_cluster_test COMMAND ${CMAKE_CURRENT_LIST_DIR}/netns_run $<TARGET_FILE:engines_txn_cluster_test>)
set_tests_properties(engines_txn_cluster_test PROPERTIES
  ENVIRONMENT "GX_MSGDB_DIR=${GX_MSGDB_DIR};GX_BUILD_DIR=${CMAKE_BINARY_DIR};GX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# Bean calls between two engines through the transaction interceptors on the
# test bean container (core/transactions/manager/tests/bean_container).
gx_engines_test(txn_bean_test LINK gxpgxa
  INCLUDE ${CMAKE_SOURCE_DIR}/core/data/testing ${CMAKE_SOURCE_DIR}/platform/txkit/pg_xa/tests)
add_dependencies(engines_txn_bean_test txnmanager gxtest_txn gxtest_beans EncServer_nodce)

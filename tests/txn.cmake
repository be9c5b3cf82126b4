# Global transactions in an engine process: the test library (a module that
# registers two PostgreSQL databases with the transaction manager, and the
# TxnTransfer AppLogic) and the test that kills the engine at random moments.
gx_add_module(NAME gxtest_txn TEST_ONLY
  CLASSID "{5A3E0060-1111-2222-3344-556677889980}" "{5A3E0060-1111-2222-3344-556677889981}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/txn_transfer_applogic.cpp
  LINK gxpgxa EncServer_nodce)
target_include_directories(gxtest_txn PRIVATE ${CMAKE_SOURCE_DIR}/platform/txkit/include)

gx_engines_test(txn_engines_test LINK gxpgxa
  INCLUDE ${CMAKE_SOURCE_DIR}/core/data/testing ${CMAKE_SOURCE_DIR}/platform/txkit/pg_xa/tests)
add_dependencies(engines_txn_engines_test txnmanager gxtest_txn EncServer_nodce)

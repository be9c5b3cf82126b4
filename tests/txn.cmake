# Global transactions in engine processes: the test library (a module that
# registers PostgreSQL databases with the transaction manager, the
# TxnTransfer AppLogic, and TxnCaller and TxnCallee that carry a transaction
# to another engine), the test that kills an engine at random moments, and
# the two-engine test.
gx_add_module(NAME gxtest_txn TEST_ONLY
  CLASSID "{5A3E0060-1111-2222-3344-556677889980}" "{5A3E0060-1111-2222-3344-556677889981}"
          "{5A3E0060-1111-2222-3344-556677889982}" "{5A3E0060-1111-2222-3344-556677889983}"
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/txn_transfer_applogic.cpp ${CMAKE_CURRENT_LIST_DIR}/txn_remote_applogic.cpp
  LINK gxpgxa EncServer_nodce)
target_include_directories(gxtest_txn PRIVATE ${CMAKE_SOURCE_DIR}/platform/txkit/include
                           ${CMAKE_SOURCE_DIR}/core/transactions/manager)

gx_engines_test(txn_engines_test LINK gxpgxa
  INCLUDE ${CMAKE_SOURCE_DIR}/core/data/testing ${CMAKE_SOURCE_DIR}/platform/txkit/pg_xa/tests)
add_dependencies(engines_txn_engines_test txnmanager gxtest_txn EncServer_nodce)

gx_engines_test(txn_remote_test LINK gxpgxa
  INCLUDE ${CMAKE_SOURCE_DIR}/core/data/testing ${CMAKE_SOURCE_DIR}/platform/txkit/pg_xa/tests)
add_dependencies(engines_txn_remote_test txnmanager gxtest_txn EncServer_nodce)

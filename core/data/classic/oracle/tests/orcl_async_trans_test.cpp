// The Oracle driver's asynchronous operations on its own request manager
// (refusals at the call, a query's result set in its slot before its order
// is done, a failed connect completing the order) and its part in
// coordinated transactions (commit keeps, rollback leaves nothing,
// auto-commit on after both, one connection a transaction).
#include "driver_query_test.h"
#include "one_resource_trans.h"
#include "orcl_test_support.h"

namespace orcltest {
namespace {

using OrclAsyncTrans = gx::data::testing::DriverQueryTest<OrclTest, 16>;

TEST_F(OrclAsyncTrans, AsyncCallsAreRefusedWithoutAnOrderSlotOrARequestManager) {
  StartWith(false);
  GXPtr<IGXAsyncDAEOp> async;
  ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
  GXPtr<IGXQuery> query = Query("select 1 from dual");
  IGXResultSet* slot = nullptr;
  IGXOrder* order = reinterpret_cast<IGXOrder*>(1);
  auto props = Props();
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 16), query.get(), props.get(), nullptr, nullptr, &slot, nullptr),
            0x80240014u);
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 16), query.get(), props.get(), nullptr, nullptr, &slot, &order),
            0x80240011u);
  EXPECT_EQ(order, nullptr);
  EXPECT_EQ(async->AsyncInsert(GXAsyncFlags(0, 16), props.get(), nullptr), 0x80240011u);
  EXPECT_EQ(async->AsyncDelete(GXAsyncFlags(0, 16), props.get(), nullptr, "1=1"), 0x80240011u);
}

TEST_F(OrclAsyncTrans, AnAsyncQueryIsInItsSlotBeforeItsOrderIsDoneAndAFailedConnectEndsIt) {
  StartWith(true);
  ASSERT_TRUE(module->RequestMgr());
  {
    GXPtr<IGXDataConn> c = Connect();
    ASSERT_EQ(Exec(c.get(), "CREATE TABLE t (id NUMBER(5))"), GX_OK);
    ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (7)"), GX_OK);
  }
  GXPtr<IGXAsyncDAEOp> async;
  ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
  GXPtr<IGXQuery> query = Query("select id from t");
  IGXResultSet* slot = nullptr;
  GXPtr<IGXOrder> order;
  auto props = Props();
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 16), query.get(), props.get(), nullptr, nullptr, &slot, order.put()),
            GX_OK);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->Cancel(), 0x8024000Du);
  ASSERT_TRUE(Wait(order.get()));
  unsigned long status = 1;
  unsigned long state = 0;
  order->GetState(&state, &status);
  EXPECT_EQ(status, 0u);
  ASSERT_NE(slot, nullptr);
  unsigned long id = 0;
  slot->GetValueInt(1, &id);
  EXPECT_EQ(id, 7u);
  slot->Release();

  // A wrong password: the order ends with the connect's code, logged.
  slot = nullptr;
  GXPtr<IGXOrder> failed;
  auto wrong = Props("scott", "wrong");
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 16), query.get(), wrong.get(), nullptr, nullptr, &slot, failed.put()),
            GX_OK);
  ASSERT_TRUE(Wait(failed.get()));
  failed->GetState(&state, &status);
  EXPECT_NE(status, 0u);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Records(0x80290003, "CreateConn"), 1u) << AllRecords();
}

TEST_F(OrclAsyncTrans, CommitKeepsRollbackLeavesNothingAndAutoCommitIsOnAfterBoth) {
  StartWith(true);
  GXPtr<IGXDataConn> c = Connect(), other = Connect();
  ASSERT_EQ(Exec(c.get(), "CREATE TABLE t (id NUMBER(5))"), GX_OK);

  auto rolled = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (1)", rolled.get()), GX_OK);
  ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (2)", rolled.get()), GX_OK);
  EXPECT_EQ(Count(c.get(), "t"), 2);  // its own work, not yet committed
  EXPECT_EQ(rolled->Rollback(), GX_OK);
  EXPECT_EQ(Count(other.get(), "t"), 0);
  EXPECT_FALSE(module->InTrans(static_cast<GXDSORCLConn*>(c.get())));

  auto committed = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (3)", committed.get()), GX_OK);
  EXPECT_EQ(committed->Commit(), GX_OK);
  EXPECT_EQ(Count(other.get(), "t"), 1);

  // Auto-commit is on again: a plain insert is seen by the other logon.
  ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (4)"), GX_OK);
  EXPECT_EQ(Count(other.get(), "t"), 2);
}

TEST_F(OrclAsyncTrans, ASecondConnectionInATransactionIsRefusedAndRunsNothing) {
  StartWith(true);
  GXPtr<IGXDataConn> c = Connect(), second = Connect();
  ASSERT_EQ(Exec(c.get(), "CREATE TABLE t (id NUMBER(5))"), GX_OK);
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (1)", trans.get()), GX_OK);
  EXPECT_EQ(Exec(second.get(), "INSERT INTO t VALUES (2)", trans.get()), 0x8024000Du);
  EXPECT_EQ(Records(0x80290051), 1u);
  EXPECT_EQ(Records(0x80290020, "ExecuteQuery"), 1u);
  EXPECT_EQ(trans->Rollback(), GX_OK);
  EXPECT_EQ(Count(second.get(), "t"), 0);

  // A coordinator that refuses: no entry, auto-commit on.
  auto closed = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  closed->begun = false;
  EXPECT_EQ(Exec(c.get(), "INSERT INTO t VALUES (5)", closed.get()), 0x8024000Du);
  EXPECT_EQ(Records(0x80290052), 1u);
  EXPECT_FALSE(module->InTrans(static_cast<GXDSORCLConn*>(c.get())));
  ASSERT_EQ(Exec(c.get(), "INSERT INTO t VALUES (6)"), GX_OK);
  EXPECT_EQ(Count(second.get(), "t"), 1);
}

}  // namespace
}  // namespace orcltest

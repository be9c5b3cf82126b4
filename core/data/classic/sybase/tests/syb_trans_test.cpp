// The Sybase driver in coordinated transactions (server transactions opened
// by "begin tran" and ended by "commit tran" or "rollback tran": commit
// keeps, rollback leaves nothing, one connection a transaction, a refused
// registration leaves nothing open, a failing commit still ends the entry)
// and its asynchronous operations on its own request manager.
#include <chrono>
#include <thread>

#include "driver_query_test.h"
#include "one_resource_trans.h"
#include "syb_conn.h"
#include "syb_test_support.h"

namespace sybtest {
namespace {

using SybTrans = gx::data::testing::DriverQueryTest<SybTest, 32>;

TEST_F(SybTrans, CommitKeepsRollbackLeavesNothing) {
  StartWith(true);
  GXPtr<IGXDataConn> c = Connect(), other = Connect();
  ASSERT_EQ(Exec(c.get(), "create table t (id int)"), GX_OK);

  auto rolled = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec(c.get(), "insert into t values (1)", rolled.get()), GX_OK) << AllRecords();
  ASSERT_EQ(Exec(c.get(), "insert into t values (2)", rolled.get()), GX_OK);
  EXPECT_EQ(Number(c.get(), "select @@trancount"), 1);  // one "begin tran" for the two
  EXPECT_EQ(Number(c.get(), "select count(*) from t"), 2);
  EXPECT_EQ(rolled->Rollback(), GX_OK);
  EXPECT_EQ(Number(other.get(), "select count(*) from t"), 0);
  EXPECT_EQ(Number(c.get(), "select @@trancount"), 0);
  EXPECT_FALSE(module->InTrans(static_cast<GXDSSYBConn*>(c.get())));

  // A table write and a prepared query in one transaction, committed.
  auto committed = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  GXPtr<IGXTable> table;
  GXPtr<IGXTableOps> ops;
  ASSERT_EQ(c->GetTable("t", table.put()), GX_OK);
  ASSERT_EQ(table->QueryInterface(IID_IGXTableOps, ops.put_void()), GX_OK);
  table->AllocRow();
  table->SetValueInt(1, 3);
  ASSERT_EQ(ops->AddRow(0, committed.get(), c.get()), GX_OK) << AllRecords();
  GXPtr<IGXPreparedQuery> prepared;
  ASSERT_EQ(c->PrepareQuery(0, Query("insert into t values (:id)").get(), committed.get(), nullptr, prepared.put()),
            GX_OK);
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), ":id", 4);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(prepared->Execute(0, values.get(), committed.get(), nullptr, rs.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Number(c.get(), "select @@trancount"), 1);
  EXPECT_EQ(committed->Commit(), GX_OK);
  EXPECT_EQ(Number(other.get(), "select count(*) from t"), 2);
  EXPECT_EQ(Number(c.get(), "select @@trancount"), 0);

  // The same transaction object registers again after its end.
  ASSERT_EQ(Exec(c.get(), "insert into t values (5)", committed.get()), GX_OK);
  EXPECT_EQ(committed->Rollback(), GX_OK);
  EXPECT_EQ(Number(other.get(), "select count(*) from t"), 2);
}

TEST_F(SybTrans, RefusalsLeaveNothingOpen) {
  StartWith(true);
  GXPtr<IGXDataConn> c = Connect(), second = Connect();
  ASSERT_EQ(Exec(c.get(), "create table t (id int)"), GX_OK);

  // A second connection in the transaction: refused, nothing run on it.
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec(c.get(), "insert into t values (1)", trans.get()), GX_OK);
  EXPECT_EQ(Exec(second.get(), "insert into t values (2)", trans.get()), 0x8024000Du);
  EXPECT_EQ(Records(0x80310051), 1u) << AllRecords();
  EXPECT_EQ(Records(0x80310020, "ExecuteQuery"), 1u);
  EXPECT_EQ(Number(second.get(), "select @@trancount"), 0);
  EXPECT_EQ(trans->Rollback(), GX_OK);
  EXPECT_EQ(Number(c.get(), "select count(*) from t"), 0);

  // A coordinator that refuses the resource: the "begin tran" is rolled
  // back and no entry stays.
  auto unbegun = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  unbegun->begun = false;
  EXPECT_EQ(Exec(c.get(), "insert into t values (3)", unbegun.get()), 0x8024000Du);
  EXPECT_EQ(Records(0x80310052), 1u);
  EXPECT_EQ(Number(c.get(), "select @@trancount"), 0);
  EXPECT_FALSE(module->InTrans(static_cast<GXDSSYBConn*>(c.get())));
  EXPECT_EQ(Number(c.get(), "select count(*) from t"), 0);

  // A "commit tran" that fails: the resource answers GXE_NOTAVAILABLE, the entry
  // ends and nothing stays open.
  auto failing = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  ASSERT_EQ(Exec(c.get(), "insert into t values (4)", failing.get()), GX_OK);
  gxct_fail_next("ct_send");
  EXPECT_EQ(failing->Commit(), 0x8024000Du);
  EXPECT_FALSE(module->InTrans(static_cast<GXDSSYBConn*>(c.get())));
  EXPECT_EQ(Number(c.get(), "select @@trancount"), 0);
  EXPECT_EQ(Number(second.get(), "select count(*) from t"), 0);
}

TEST_F(SybTrans, AsyncCallsAreRefusedWithoutAnOrderSlotOrARequestManager) {
  StartWith(false);
  GXPtr<IGXAsyncDAEOp> async;
  ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
  GXPtr<IGXQuery> query = Query("select id from t");
  IGXResultSet* slot = nullptr;
  IGXOrder* none = nullptr;
  auto props = Props();
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 32), query.get(), props.get(), nullptr, nullptr, &slot, nullptr),
            0x80240014u);
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 32), query.get(), props.get(), nullptr, nullptr, &slot, &none),
            0x80240011u);
  EXPECT_EQ(async->AsyncInsert(GXAsyncFlags(0, 32), props.get(), nullptr), 0x80240011u);
}

TEST_F(SybTrans, AsyncOperationsCompleteTheirOrders) {
  StartWith(true);
  GXPtr<IGXAsyncDAEOp> async;
  ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
  GXPtr<IGXQuery> query = Query("select id from t");
  IGXResultSet* slot = nullptr;
  auto props = Props();
  GXPtr<IGXDataConn> c = Connect();
  ASSERT_EQ(Exec(c.get(), "create table t (id int)"), GX_OK);
  GXPtr<IGXTable> table;
  ASSERT_EQ(c->GetTable("t", table.put()), GX_OK);
  // Insert, update and delete report through the log only: each is seen
  // done by its effect.
  auto waitFor = [&](const char* sql, long want) {
    for (int i = 0; i < 500 && Number(c.get(), sql) != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Number(c.get(), sql);
  };
  table->AllocRow();
  table->SetValueInt(1, 7);
  ASSERT_EQ(async->AsyncInsert(GXAsyncFlags(0, 32), props.get(), table.get()), GX_OK);
  EXPECT_EQ(waitFor("select count(*) from t where id = 7", 1), 1);
  table->AllocRow();
  table->SetValueInt(1, 8);
  ASSERT_EQ(async->AsyncUpdate(GXAsyncFlags(0, 32), props.get(), table.get(), "id = 7"), GX_OK);
  EXPECT_EQ(waitFor("select count(*) from t where id = 8", 1), 1);

  GXPtr<IGXOrder> order;
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 32), query.get(), props.get(), nullptr, nullptr, &slot, order.put()),
            GX_OK);
  EXPECT_EQ(order->Cancel(), 0x8024000Du);
  ASSERT_TRUE(Wait(order.get()));
  unsigned long state = 0, status = 1;
  order->GetState(&state, &status);
  EXPECT_EQ(status, 0u);
  ASSERT_NE(slot, nullptr);
  unsigned long id = 0;
  slot->GetValueInt(1, &id);
  EXPECT_EQ(id, 8u);
  slot->Release();

  ASSERT_EQ(async->AsyncDelete(GXAsyncFlags(0, 32), props.get(), table.get(), "id = 8"), GX_OK);
  EXPECT_EQ(waitFor("select count(*) from t", 0), 0);

  // A wrong password: the order ends with the connect's code, logged.
  slot = nullptr;
  GXPtr<IGXOrder> failed;
  auto wrong = Props("srv1:pubs", "sa", "wrong");
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 32), query.get(), wrong.get(), nullptr, nullptr, &slot, failed.put()),
            GX_OK);
  ASSERT_TRUE(Wait(failed.get()));
  failed->GetState(&state, &status);
  EXPECT_NE(status, 0u);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Records(0x80310003, "CreateConn"), 1u) << AllRecords();
}

}  // namespace
}  // namespace sybtest

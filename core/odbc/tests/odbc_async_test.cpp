// Operations that run on the module's own request manager: a query's result
// set is in its slot before its order is done, failures complete the order
// with their cause, orders cannot be cancelled, and the refusals at the call.
#include <chrono>
#include <thread>

#include "gx/order.h"
#include "gx/thread.h"
#include "odbc_table.h"
#include "odbc_test_support.h"
#include "req_module.h"

namespace odbctest {
namespace {

// Notes whether the slot held the result set when the order told its end.
class SlotWatch final : public IGXNotify {
 public:
  // Only the slot's address is kept and it is read at each notification, so the slot variable must
  // live at least as long as the watch can be notified.
  explicit SlotWatch(IGXResultSet** slot) : m_slot(slot) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  // The watch deletes itself with its last reference, so it has to be created with new; the test
  // hands that first reference to a GXPtr through Adopt.
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  // Looks at the slot during the call itself: a look after the wait could not tell which came
  // first, the result set or the order's end. A further notification would overwrite both fields.
  HRESULT OnNotify(IGXObject*, unsigned long, unsigned long status, unsigned long, unsigned long) override {
    filledWhenDone = *m_slot != nullptr;
    this->status = status;
    return GX_OK;
  }
  bool filledWhenDone = false;
  // Starts at 1 so that the test's check for 0 cannot pass unless OnNotify ran.
  unsigned long status = 1;

 private:
  GXBasic m_ref;
  IGXResultSet** m_slot;
};

// Starts the ODBC module with or without a request manager and holds what the asynchronous calls
// need: the module's IGXAsyncDAEOp interface and a value list naming the data source "books".
class AsyncOdbc : public OdbcTest {
 protected:
  // The hook is stored before Start is called. With false it is not set here, so threads and
  // requests stay null and TearDown skips the request manager's part.
  void StartWithRequests(bool withRequestManager) {
    WriteSharedDataSources("");
    if (withRequestManager)
      beforeInit = [this](IGXContext* c) {
        GXCreateModuleThread(threads.put());
        // The thread module and the event log are put into the context first, so that they are
        // there when GXReqModule's Init receives it.
        c->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
        c->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
        requests = GXPtr<GXReqModule>::Adopt(new GXReqModule());
        requests->Init(c);
      };
    Start(Conf().Library(1, kDriverManager));
    ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
    props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "books");
  }
  // Takes things down in the reverse of their use: the module's interface goes before Stop, the
  // request manager is shut down only after Stop, and its objects leave the context before the
  // fixture drops its own references.
  void TearDown() override {
    async.reset();
    Stop();
    if (requests) {
      requests->Uninit(nullptr);
      for (const char* name : {GX_MODULEREQ_NAME, GX_REQUESTMGR_NAME, GX_UNBOUNDEDREQUESTMGR_NAME, GX_XAREQUESTMGR_NAME,
                               "IID_IGXLoadB"})
        if (context) context->RemoveObject(name);
    }
    requests.reset();
    threads.reset();
    OdbcTest::TearDown();
  }
  // The ASSERT macros need a function returning void, so a failed connection is recorded with
  // EXPECT and the pointer is returned regardless.
  GXPtr<IGXDataConn> Connect() {
    GXPtr<IGXDataConn> c;
    EXPECT_EQ(module->CreateConn(0x1, 1, props.get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  static bool Wait(IGXOrder* order) {
    unsigned long index = 0;
    return GXWaitForOrder(&order, 1, &index, 10000) == GX_OK;
  }

  GXPtr<IGXModuleThread> threads;
  GXPtr<GXReqModule> requests;
  GXPtr<IGXAsyncDAEOp> async;
  GXPtr<IGXValList> props;
};

TEST_F(AsyncOdbc, RefusedAtTheCallWithoutARequestManagerOrAnOrderSlot) {
  StartWithRequests(false);
  GXPtr<IGXQuery> query = Query("SELECT 1");
  IGXResultSet* slot = nullptr;
  // A value that is not null, so that the null check below proves the refused call cleared it.
  IGXOrder* order = reinterpret_cast<IGXOrder*>(1);
  // Both the order slot and the request manager are absent here, and the answer is about the slot:
  // that check has to come first.
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), query.get(), props.get(), nullptr, nullptr, &slot, nullptr),
            0x80240014u);
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), query.get(), props.get(), nullptr, nullptr, &slot, &order),
            0x80240011u);
  EXPECT_EQ(order, nullptr);
  EXPECT_EQ(async->AsyncInsert(GXAsyncFlags(0, 1), props.get(), nullptr), 0x80240011u);
}

TEST_F(AsyncOdbc, ACopiedStepHasTheSameOperationAndAFreshOrder) {
  StartWithRequests(false);
  auto step = GXPtr<GXDSODBCStep>::Adopt(new GXDSODBCStep(module.get(), GXDSODBCStep::Kind::Query, 4, props.get()));
  IGXResultSet* slot = nullptr;
  step->query = Query("SELECT 1");
  step->slot = &slot;
  GXPtr<IGXCopy> copier;
  ASSERT_EQ(step->QueryInterface(IID_IGXCopy, copier.put_void()), GX_OK);
  GXPtr<IGXObject> copy;
  ASSERT_EQ(copier->Copy(0, copy.put()), GX_OK);
  // The downcast goes through IGXRequestStep because the IGXObject pointer is taken to be that
  // base's part of the step.
  auto* other = static_cast<GXDSODBCStep*>(static_cast<IGXRequestStep*>(copy.get()));
  EXPECT_EQ(other->query.get(), step->query.get());
  // The copy writes to the same caller's slot, yet has an order of its own to complete.
  EXPECT_EQ(other->slot, &slot);
  EXPECT_NE(other->Order(), step->Order());
  GXPtr<IGXObject> deep;
  EXPECT_EQ(copier->CopyDeep(0, deep.put()), 0x8024000Du);
  EXPECT_FALSE(deep);
}

TEST_F(AsyncOdbc, AQueryIsInItsSlotBeforeItsOrderIsDone) {
  StartWithRequests(true);
  ASSERT_TRUE(module->RequestMgr());
  {
    // The inner block ends the test's own hold on the connection and result set before the
    // asynchronous query starts.
    GXPtr<IGXDataConn> conn = Connect();
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(conn->ExecuteQuery(0, Query("CREATE TABLE t (id integer)").get(), nullptr, nullptr, rs.put()), GX_OK);
    ASSERT_EQ(conn->ExecuteQuery(0, Query("INSERT INTO t VALUES (7)").get(), nullptr, nullptr, rs.put()), GX_OK);
  }
  IGXResultSet* slot = nullptr;
  GXPtr<IGXOrder> order;
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), Query("SELECT id FROM t").get(), props.get(), nullptr, nullptr,
                              &slot, order.put()),
            GX_OK);
  ASSERT_TRUE(order);
  auto watch = GXPtr<SlotWatch>::Adopt(new SlotWatch(&slot));
  // The query is already under way when the watch joins, so the checks below need a notification
  // even if it has ended by then.
  order->AddClient(watch.get(), 0);
  // The refused cancel must leave the order untouched: it still ends with status 0 and a filled
  // slot.
  EXPECT_EQ(order->Cancel(), 0x8024000Du);
  ASSERT_TRUE(Wait(order.get()));
  EXPECT_TRUE(watch->filledWhenDone);
  EXPECT_EQ(watch->status, 0u);
  ASSERT_NE(slot, nullptr);
  unsigned long id = 0;
  slot->GetValueInt(1, &id);
  EXPECT_EQ(id, 7u);
  // The slot is a plain pointer that owns a reference, so the test has to give it back itself.
  slot->Release();

  // A data source that refuses the connection: done with the connect's failure.
  auto nowhere = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(nowhere.get(), "DSN", "nowhere");
  // Cleared so that the null check at the end speaks of the second query and not of the released
  // result set.
  slot = nullptr;
  // The call still answers GX_OK, since the connection is tried later; the failure is seen only in
  // the order's status.
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), Query("SELECT 1").get(), nowhere.get(), nullptr, nullptr, &slot,
                              order.put()),
            GX_OK);
  ASSERT_TRUE(Wait(order.get()));
  unsigned long state = 0, status = 0;
  order->GetState(&state, &status);
  EXPECT_EQ(status, 0x80240011u);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Records("asynchronous query failed in CreateConn"), 1u) << AllRecords();
}

TEST_F(AsyncOdbc, RowWritesRunOnTheirOwnConnection) {
  StartWithRequests(true);
  GXPtr<IGXDataConn> conn = Connect();
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(conn->ExecuteQuery(0, Query("CREATE TABLE t (id integer, name varchar(20))").get(), nullptr, nullptr,
                               rs.put()),
            GX_OK);
  GXPtr<IGXTable> table;
  ASSERT_EQ(conn->GetTable("t", table.put()), GX_OK);
  ASSERT_EQ(table->AllocRow(), GX_OK);
  table->SetValueInt(1, 1);
  // The quote and semicolons would end the statement and drop the table if the text were pasted
  // into the SQL. One counted row shows that it travelled as a value.
  table->SetValueString(2, "'); DROP TABLE t; --");
  ASSERT_EQ(async->AsyncInsert(GXAsyncFlags(0, 1), props.get(), table.get()), GX_OK);
  unsigned long count = 0;
  // AsyncInsert hands back no order to wait for, so the table is polled through the test's own
  // connection: at most 500 pauses of 10 ms, about 5 seconds, ending at the first nonzero count.
  for (int i = 0; i < 500 && count == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(conn->ExecuteQuery(0, Query("SELECT count(*) FROM t").get(), nullptr, nullptr, rs.put()), GX_OK);
    rs->GetValueInt(1, &count);
  }
  EXPECT_EQ(count, 1u) << AllRecords();
  // The request manager is running in this test, so here 0x80240011 cannot stand for its absence.
  EXPECT_EQ(async->AsyncDelete(GXAsyncFlags(0, 1), props.get(), table.get(), nullptr), 0x80240011u);
}

}  // namespace
}  // namespace odbctest

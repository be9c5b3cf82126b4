// Operations that run on the module's own request manager: a query's result
// set is in its slot before its order is done, failures complete the order
// with their cause, orders cannot be cancelled, the refusals at the call, and
// the manager shut down and let go at the module's last Uninit.
#include <chrono>
#include <thread>
#include <vector>

#include "gx/last_uninit_cases.h"
#include "gx/order.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "odbc_table.h"
#include "odbc_test_support.h"
#include "req_module.h"

namespace odbctest {
namespace {

// Notes whether the slot held the result set when the order told its end.
class SlotWatch final : public IGXNotify {
 public:
  // Only the address of the caller's slot is kept, so the slot must stay alive for as long as the
  // order can still notify the watch.
  explicit SlotWatch(IGXResultSet** slot) : m_slot(slot) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    // The count goes into a local first, because m_ref is gone once the object has deleted itself.
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT OnNotify(IGXObject*, unsigned long, unsigned long status, unsigned long, unsigned long) override {
    // The slot is read at the moment of the notification. A result set stored only afterwards
    // would leave this false, even if the slot is filled by the time the test looks at it.
    filledWhenDone = *m_slot != nullptr;
    this->status = status;
    return GX_OK;
  }
  bool filledWhenDone = false;
  // Starts as a failure, so that a test expecting 0 also fails when no notification came.
  unsigned long status = 1;

 private:
  GXBasic m_ref;
  IGXResultSet** m_slot;
};

// A request manager that counts what it is asked and queues nothing.
class CountingMgr final : public IGXRequestMgr {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT NewRequest(const GUID&, unsigned long, unsigned long, IGXObject*, IGXObject*, IGXObject*, IGXObject*,
                     unsigned long, unsigned long, IGXRequestAdmin** out) override {
    // Counted before the refusal, so the number tells how many operations got as far as the
    // manager.
    ++requests;
    *out = nullptr;
    // This code differs from the 0x80240011 that the module gives when it has no manager, which
    // lets a test tell who refused.
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetRequest(IGXObject*, tagGXRequestID*, IGXRequestAdmin**) override { return GXE_NOTAVAILABLE; }
  HRESULT Startup() override {
    ++startups;
    return GX_OK;
  }
  HRESULT Shutdown() override {
    ++shutdowns;
    return GX_OK;
  }
  int requests = 0, startups = 0, shutdowns = 0;

 private:
  // Private, so that the object can only end through its reference count and never be made on the
  // stack.
  ~CountingMgr() = default;
  GXBasic m_ref;
};

// A request module whose managers are one CountingMgr.
class CountingReqModule final : public IGXModuleReq {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModule, this},
                         {&IID_IGXModuleReq, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  // The copied pointer takes a reference of its own and detach() hands that one to the caller, so
  // every call gives out the same manager with one more reference on it.
  HRESULT CreateReqMgr(IGXObject** out) override {
    *out = GXPtr<CountingMgr>(manager).detach();
    return GX_OK;
  }
  HRESULT CreateReqMgrByName(const char*, IGXReqMgrCB*, IGXObject** out) override { return CreateReqMgr(out); }
  // The new manager's first reference is adopted here. It is the one still counted after the ODBC
  // module has let go.
  GXPtr<CountingMgr> manager = GXPtr<CountingMgr>::Adopt(new CountingMgr());

 private:
  ~CountingReqModule() = default;
  GXBasic m_ref;
};

// Fixture for a module started with or without a real request module in its context. The request
// and thread modules are owned here, not by the ODBC module, so TearDown has to end them itself.
class AsyncOdbc : public OdbcTest {
 protected:
  void StartWithRequests(bool withRequestManager) {
    WriteSharedDataSources("");
    if (withRequestManager)
      beforeInit = [this](IGXContext* c) {
        // The thread module and the log go into the context before the request module is
        // initialised with that same context, so they are already there when its Init runs.
        GXCreateModuleThread(threads.put());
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
  void TearDown() override {
    // Set-up is undone backwards: the async interface and the ODBC module go while the request
    // module and its threads still exist, then the request module, and the threads last.
    async.reset();
    Stop();
    // Null in tests that started without requests or brought a request module of their own.
    if (requests) requests->Uninit(nullptr);
    requests.reset();
    threads.reset();
    OdbcTest::TearDown();
  }
  GXPtr<IGXDataConn> Connect() {
    GXPtr<IGXDataConn> c;
    EXPECT_EQ(module->CreateConn(0x1, 1, props.get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  // The wait has a limit, so an order that never completes gives false instead of hanging the test
  // run.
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
  // A non-null start value, so that the null seen below must have been written by the refused
  // call.
  IGXOrder* order = reinterpret_cast<IGXOrder*>(1);
  // Neither an order slot nor a manager is there, and the answer is 0x80240014: the order slot is
  // checked before the manager.
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), query.get(), props.get(), nullptr, nullptr, &slot, nullptr),
            0x80240014u);
  EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), query.get(), props.get(), nullptr, nullptr, &slot, &order),
            0x80240011u);
  EXPECT_EQ(order, nullptr);
  EXPECT_EQ(async->AsyncInsert(GXAsyncFlags(0, 1), props.get(), nullptr), 0x80240011u);
}

TEST_F(AsyncOdbc, ACopiedStepHasTheSameOperationAndAFreshOrder) {
  StartWithRequests(false);
  // The step is built by hand and never queued, so no request manager is needed to look at its
  // copy.
  auto step = GXPtr<GXDSODBCStep>::Adopt(new GXDSODBCStep(module.get(), GXDSODBCStep::Kind::Query, 4, props.get()));
  IGXResultSet* slot = nullptr;
  step->query = Query("SELECT 1");
  step->slot = &slot;
  GXPtr<IGXCopy> copier;
  ASSERT_EQ(step->QueryInterface(IID_IGXCopy, copier.put_void()), GX_OK);
  GXPtr<IGXObject> copy;
  ASSERT_EQ(copier->Copy(0, copy.put()), GX_OK);
  // The copy arrives as an IGXObject and is cast down by way of IGXRequestStep. That holds only
  // while Copy returns the IGXObject belonging to that base.
  auto* other = static_cast<GXDSODBCStep*>(static_cast<IGXRequestStep*>(copy.get()));
  EXPECT_EQ(other->query.get(), step->query.get());
  // Both steps point at the same variable of the caller, so the copy would deliver its result set
  // to the same place.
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
    // The block releases the result set and the connection before the query is queued, so the
    // operation finds nothing of the set-up still in use.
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
  order->AddClient(watch.get(), 0);
  // The refusal does not disturb the order: it still runs to its end below with status 0.
  EXPECT_EQ(order->Cancel(), 0x8024000Du);
  ASSERT_TRUE(Wait(order.get()));
  EXPECT_TRUE(watch->filledWhenDone);
  EXPECT_EQ(watch->status, 0u);
  // Fatal on null, since the slot is dereferenced next.
  ASSERT_NE(slot, nullptr);
  unsigned long id = 0;
  slot->GetValueInt(1, &id);
  EXPECT_EQ(id, 7u);
  // The slot is a raw pointer that carries a reference for the caller, so it is released by hand.
  slot->Release();

  // A data source that refuses the connection: done with the connect's failure.
  auto nowhere = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(nowhere.get(), "DSN", "nowhere");
  slot = nullptr;
  // The call itself still succeeds, because the connection is made later by the operation. The
  // failure shows only in the order's status.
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
  // The quote and the SQL in this text must arrive as one plain value. Spliced into the statement
  // they would end the string early, and the count below could not reach 1.
  table->SetValueString(2, "'); DROP TABLE t; --");
  // This call hands back no order to wait on, so the test polls the table over its own connection.
  ASSERT_EQ(async->AsyncInsert(GXAsyncFlags(0, 1), props.get(), table.get()), GX_OK);
  unsigned long count = 0;
  // Up to 500 rounds of 10 ms, at least five seconds in all, ending at the first count that is not
  // zero.
  for (int i = 0; i < 500 && count == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(conn->ExecuteQuery(0, Query("SELECT count(*) FROM t").get(), nullptr, nullptr, rs.put()), GX_OK);
    rs->GetValueInt(1, &count);
  }
  EXPECT_EQ(count, 1u) << AllRecords();
  EXPECT_EQ(async->AsyncDelete(GXAsyncFlags(0, 1), props.get(), table.get(), nullptr), 0x80240011u);
}

TEST_F(AsyncOdbc, AnOperationQueuedBeforeTheLastUninitStillRuns) {
  StartWithRequests(true);
  IGXResultSet* slot = nullptr;
  GXPtr<IGXOrder> order;
  ASSERT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), Query("SELECT 5").get(), props.get(), nullptr, nullptr, &slot,
                              order.put()),
            GX_OK);
  // Uninit directly after queueing: the module drops its manager at once, yet the order must still
  // complete and fill the slot.
  module->Uninit(nullptr);
  EXPECT_FALSE(module->RequestMgr());
  ASSERT_TRUE(Wait(order.get()));
  unsigned long state = 0, status = 1;
  order->GetState(&state, &status);
  EXPECT_EQ(status, 0u) << AllRecords();
  ASSERT_NE(slot, nullptr);
  unsigned long value = 0;
  slot->GetValueInt(1, &value);
  EXPECT_EQ(value, 5u);
  slot->Release();
}

TEST_F(AsyncOdbc, TheLastUninitShutsDownTheRequestManagerAndLetsItGo) {
  WriteSharedDataSources("");
  struct Row {
    GXUninitCase c;
    bool library;  // without one the start fails
  };
  std::vector<Row> rows;
  for (const GXUninitCase& c : kGXUninitCases) rows.push_back({c, true});
  // One start and no Uninit, but the manager is expected to be stopped, because a failed start has
  // to undo its own Startup.
  rows.push_back({{"a failed start: let go before any Uninit", 1, 0, true}, false});
  for (const auto& [c, library] : rows) {
    SCOPED_TRACE(c.what);
    auto requestModule = GXPtr<CountingReqModule>::Adopt(new CountingReqModule());
    // A raw pointer on purpose: another counted reference would upset the reference counts checked
    // below.
    CountingMgr* manager = requestModule->manager.get();
    beforeInit = [&](IGXContext* context) {
      context->SetObject(GX_MODULEREQ_NAME, 0, 0, 0, requestModule.get(), 0, 0, 0);
    };
    Start(library ? Conf().Library(1, kDriverManager) : Conf());
    ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, async.put_void()), GX_OK);
    // Holds for the failed start too, so the manager is started before the missing library ends
    // the start.
    ASSERT_EQ(manager->startups, 1);
    // Begins at 1 because Start has already made the first Init.
    for (int i = 1; i < c.inits; ++i) module->Init(context.get());
    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);

    EXPECT_EQ(manager->shutdowns, c.stopped ? 1 : 0);
    EXPECT_EQ(GXRefsHeld(manager), c.stopped ? 1u : 2u);  // the request module's, and the ODBC module's
    // After the stop an operation is refused as without a manager; before it
    // reaches the manager (which refuses it).
    IGXResultSet* slot = nullptr;
    IGXOrder* order = nullptr;
    EXPECT_EQ(async->AsyncQuery(GXAsyncFlags(0, 1), Query("SELECT 1").get(), nullptr, nullptr, nullptr, &slot,
                                &order),
              c.stopped ? 0x80240011u : GXE_NOTAVAILABLE);
    EXPECT_EQ(order, nullptr);
    EXPECT_EQ(async->AsyncInsert(GXAsyncFlags(0, 1), nullptr, nullptr),
              c.stopped ? 0x80240011u : GXE_NOTAVAILABLE);
    // The query and the insert each reach the manager once, which makes 2, or 0 once it has been
    // let go.
    EXPECT_EQ(manager->requests, c.stopped ? 0 : 2);
    async.reset();
    Stop();
    // Also 1 where the manager was already stopped above: Stop must not shut it down a second
    // time.
    EXPECT_EQ(manager->shutdowns, 1);
    // The hook refers to this round's requestModule, which ends with the round.
    beforeInit = nullptr;
  }
}

}  // namespace
}  // namespace odbctest

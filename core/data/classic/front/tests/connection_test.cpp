// Logical connections: which physical connection serves an operation, and
// what the connection does once closed.
#include "data_test_support.h"
#include "data_conn.h"
#include "gx/order.h"

namespace datatest {
namespace {

// Opens up members that IGXDataConn does not offer, such as ListedCount and FindPhysConn. The cast
// is unchecked, so conn must be a front end connection and not a physical one from a driver.
GXDataConn* Logical(IGXDataConn* conn) { return static_cast<GXDataConn*>(conn); }

// Shortens ExecuteQuery for the tests: flags come last because few tests set them, and the fourth
// argument is left null.
HRESULT Exec(IGXDataConn* conn, IGXQuery* query, IGXTrans* trans, GXPtr<IGXResultSet>* rs, unsigned long flags = 0) {
  return conn->ExecuteQuery(flags, query, trans, nullptr, rs->put());
}

TEST_F(DataTest, OnePhysicalConnectionPerTransactionAndAFreshOneWithout) {
  StartPlain();
  auto conn = Connect();
  auto query = Query("SELECT id FROM customers");
  auto t1 = GXPtr<FakeTrans>::Adopt(new FakeTrans), t2 = GXPtr<FakeTrans>::Adopt(new FakeTrans);

  // The driver's counter runs for the whole process, and Connect may already have opened
  // something, so the tests take a starting value and look only at the difference.
  unsigned long made = DriverConnections();
  GXPtr<IGXResultSet> a, b, c;
  ASSERT_EQ(Exec(conn.get(), query.get(), t1.get(), &a), GX_OK);
  ASSERT_EQ(Exec(conn.get(), query.get(), t1.get(), &b), GX_OK);
  EXPECT_EQ(DriverConnections() - made, 1u) << "the same transaction, the same physical connection";
  ASSERT_EQ(Exec(conn.get(), query.get(), t2.get(), &c), GX_OK);
  EXPECT_EQ(DriverConnections() - made, 2u);
  // One entry for each of the two transactions; the second query of t1 added none.
  EXPECT_EQ(Logical(conn.get())->ListedCount(), 2u);

  // Without a transaction: a new one for each call, never listed.
  made = DriverConnections();
  // Taken after the transaction queries, so that the two listed connections are part of the
  // starting value.
  const unsigned long alive = gx::testdriver::Count().alive;
  ASSERT_EQ(Exec(conn.get(), query.get(), nullptr, &a), GX_OK);
  ASSERT_EQ(Exec(conn.get(), query.get(), nullptr, &b), GX_OK);
  EXPECT_EQ(DriverConnections() - made, 2u);
  EXPECT_EQ(gx::testdriver::Count().alive, alive) << "released after the call";
  EXPECT_EQ(Logical(conn.get())->ListedCount(), 2u);

  // The statistics count each query.
  EXPECT_EQ(module->Stats().queriesExecuted.load(), 5u);
}

TEST_F(DataTest, Flag4TakesOnlyAnUnsharedPhysicalConnection) {
  StartPlain();
  auto conn = Connect();
  auto trans = GXPtr<FakeTrans>::Adopt(new FakeTrans);
  GXPtr<IGXDataConn> held;
  // Keeping this reference is what makes the first physical connection count as shared in the
  // steps below.
  ASSERT_EQ(Logical(conn.get())->FindPhysConn(0, trans.get(), held.put()), GX_OK);
  ASSERT_TRUE(held);
  // While someone holds the first, flag 4 makes and lists a second one.
  GXPtr<IGXDataConn> second;
  ASSERT_EQ(Logical(conn.get())->FindPhysConn(GX_DA_UNSHARED_CONN, trans.get(), second.put()), GX_OK);
  EXPECT_NE(second.get(), held.get());
  EXPECT_EQ(Logical(conn.get())->ListedCount(), 2u);
  // Without flag 4 the first in list order serves; with it, once released, the first again.
  GXPtr<IGXDataConn> again;
  Logical(conn.get())->FindPhysConn(0, trans.get(), again.put());
  EXPECT_EQ(again.get(), held.get());
  // Both pointers refer to the first connection, so both must be let go before flag 4 can take it
  // again. The second one stays held, which leaves the first as the only unshared one.
  again.reset();
  held.reset();
  Logical(conn.get())->FindPhysConn(GX_DA_UNSHARED_CONN, trans.get(), again.put());
  EXPECT_NE(again.get(), second.get());
  // Still two: the released connection was taken again and no third was made.
  EXPECT_EQ(Logical(conn.get())->ListedCount(), 2u);
}

TEST_F(DataTest, The257thTransactionIsServedButNotListed) {
  StartPlain();
  auto conn = Connect();
  // Keeps every transaction alive to the end. A freed one could give its address to a later one,
  // and transactions are told apart by identity alone.
  std::vector<GXPtr<FakeTrans>> transactions;
  // One round more than the list has room for; the last transaction must still get a physical
  // connection.
  for (size_t i = 0; i < GXDataConn::kMaxPhysConns + 1; ++i) {
    transactions.push_back(GXPtr<FakeTrans>::Adopt(new FakeTrans));
    // Declared inside the loop so the test's own reference goes each round, and what remains is
    // what the connection lists.
    GXPtr<IGXDataConn> phys;
    ASSERT_EQ(Logical(conn.get())->FindPhysConn(0, transactions.back().get(), phys.put()), GX_OK);
    ASSERT_TRUE(phys) << i;
  }
  EXPECT_EQ(Logical(conn.get())->ListedCount(), GXDataConn::kMaxPhysConns);
  const unsigned long made = DriverConnections();
  GXPtr<IGXDataConn> phys;
  Logical(conn.get())->FindPhysConn(0, transactions.back().get(), phys.put());
  EXPECT_EQ(DriverConnections() - made, 1u) << "the unlisted transaction gets a new one per call";
  // The first transaction got its place in the list before it was full, so it is served from there
  // and the difference stays at 1.
  Logical(conn.get())->FindPhysConn(0, transactions.front().get(), phys.put());
  EXPECT_EQ(DriverConnections() - made, 1u);
}

TEST_F(DataTest, AReservedConnectionServesUntilFreed) {
  StartPlain();
  auto conn = Connect();
  auto query = Query("SELECT id FROM customers");
  ASSERT_EQ(conn->ReserveResource(0, nullptr), GX_OK);
  // Read after ReserveResource, so the connection made for the reservation is not counted. The two
  // queries below run without a transaction and would otherwise open one each.
  unsigned long made = DriverConnections();
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(Exec(conn.get(), query.get(), nullptr, &rs), GX_OK);
  ASSERT_EQ(Exec(conn.get(), query.get(), nullptr, &rs), GX_OK);
  EXPECT_EQ(DriverConnections(), made);
  ASSERT_EQ(conn->FreeResource(0, nullptr), GX_OK);
  // Freeing also takes the connection off the list, which is why the next query has to open a new
  // one.
  EXPECT_EQ(Logical(conn.get())->ListedCount(), 0u);
  ASSERT_EQ(Exec(conn.get(), query.get(), nullptr, &rs), GX_OK);
  EXPECT_EQ(DriverConnections(), made + 1);
}

TEST_F(DataTest, ADriverThatCannotConnectGives0x8016000BAndItsReason) {
  StartPlain();
  auto conn = Connect();
  // The connection test passed; later the driver refuses.
  GXPtr<IGXValList> info;
  ASSERT_EQ(conn->GetConnInfo(info.put()), GX_OK);
  // Only the DB entry that Props sets.
  EXPECT_EQ(info->GetCount(), 1u);
  EXPECT_NE(info.get(), Logical(conn.get())->Properties()) << "a copy";
  // Changes the connection's own list, not the copy in info. The physical connections made from
  // now on get this entry, and the test driver answers it by refusing to connect.
  GXSetValListString(Logical(conn.get())->Properties(), "FAIL", "connect");
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(Exec(conn.get(), Query("SELECT 1").get(), nullptr, &rs), GXE_DA_NOPHYSCONN);
  EXPECT_EQ(ErrorMessage(conn.get()), "connection refused");
  // The same refusal gets a different code here than from ExecuteQuery, and it is also logged,
  // once.
  EXPECT_EQ(conn->ReserveResource(0, nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_DA_NORESERVE), 1u);
  // With the entry gone the driver connects again, so the errors that follow come from the query
  // itself.
  Logical(conn.get())->Properties()->RemoveVal("FAIL");

  // A query error keeps the driver's text; the next success clears it.
  EXPECT_EQ(Exec(conn.get(), Query("SELECT * FROM nowhere").get(), nullptr, &rs), GXE_NOTAVAILABLE);
  EXPECT_NE(ErrorMessage(conn.get()).find("no such table"), std::string::npos) << ErrorMessage(conn.get());
  ASSERT_EQ(Exec(conn.get(), Query("SELECT 1").get(), nullptr, &rs), GX_OK);
  EXPECT_EQ(ErrorCode(conn.get()), "");
}

TEST_F(DataTest, CloseKeepingOpenDropsPhysicalConnectionsCloseEndsEverything) {
  StartPlain();
  auto conn = Connect();
  auto query = Query("SELECT id, name FROM customers");
  auto trans = GXPtr<FakeTrans>::Adopt(new FakeTrans);
  GXPtr<IGXResultSet> rs;
  GXPtr<IGXTable> table;
  // The result set and the table are made before the first close and kept, so that the list of
  // calls further down can use them on a connection that has ended.
  ASSERT_EQ(Exec(conn.get(), query.get(), trans.get(), &rs), GX_OK);
  ASSERT_EQ(conn->GetTable("customers", table.put()), GX_OK);
  ASSERT_EQ(conn->CloseConn(GX_DA_CLOSE_KEEPOPEN), GX_OK);
  // With GX_DA_CLOSE_KEEPOPEN the list is emptied but the logical connection stays usable: the
  // same transaction gets a new physical connection below.
  EXPECT_EQ(Logical(conn.get())->ListedCount(), 0u);
  const unsigned long made = DriverConnections();
  GXPtr<IGXResultSet> more;
  ASSERT_EQ(Exec(conn.get(), query.get(), trans.get(), &more), GX_OK);
  EXPECT_EQ(DriverConnections(), made + 1);

  ASSERT_EQ(conn->CloseConn(0), GX_OK);
  EXPECT_EQ(conn->CloseConn(0), GXE_DA_CLOSED);
  EXPECT_EQ(Exec(conn.get(), query.get(), nullptr, &more), GXE_DA_CLOSED);
  unsigned long value = 0;
  char text[16];
  GXPtr<IGXSequence> sequence;
  GXPtr<IGXTable> other;
  // The calls run in the order written, since a braced list is evaluated from left to right, and
  // the index printed on failure is the position in this list. The calls on rs and table show that
  // objects handed out earlier are closed along with their connection.
  const HRESULT closed[] = {
      conn->GetTable("customers", other.put()), conn->ReserveResource(0, nullptr), conn->FreeResource(0, nullptr),
      conn->GetDriver(&value), Logical(conn.get())->CreateSequence("s", "c", 1, 1, nullptr, sequence.put()),
      rs->FetchNext(), rs->GetValueByOrd(1, text, sizeof text), rs->GetStatus(&value), table->GetNumColumns(&value),
      table->AllocRow(), table->AddRow(0, nullptr), table->GetName(text, sizeof text)};
  for (size_t i = 0; i < std::size(closed); ++i) EXPECT_EQ(closed[i], GXE_DA_CLOSED) << i;
  // The error operations still work.
  EXPECT_EQ(ErrorCode(conn.get()), "");
}

TEST_F(DataTest, NullArgumentsGetTheirCodes) {
  StartPlain();
  auto conn = Connect();
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(conn->ExecuteQuery(0, nullptr, nullptr, nullptr, rs.put()), GXE_POINTER);
  EXPECT_EQ(conn->ExecuteQuery(0, Query("SELECT 1").get(), nullptr, nullptr, nullptr), GXE_POINTER);
  EXPECT_EQ(conn->GetConnProps(nullptr), GXE_POINTER);
  EXPECT_EQ(conn->GetConnInfo(nullptr), GXE_POINTER);
  EXPECT_EQ(conn->GetTable("customers", nullptr), GXE_POINTER);
  // The exception among these calls: a null result pointer gives GXE_NOTAVAILABLE here and not
  // GXE_POINTER.
  EXPECT_EQ(conn->GetTables(nullptr, nullptr, nullptr, nullptr), GXE_NOTAVAILABLE);
  void* face = nullptr;
  EXPECT_EQ(conn->QueryInterface(IID_IGXTable, &face), GXE_NOINTERFACE);
  EXPECT_EQ(conn->QueryInterface(IID_IGXDataConn, nullptr), GXE_POINTER);
}

// A driver module whose asynchronous query hands out a pending order and
// fills in its result set when the test completes the order.
class AsyncDriver final : public IGXModuleData, public IGXAsyncDAEOp {
 public:
  explicit AsyncDriver(IGXModuleData* real) : m_real(GXPtr<IGXModuleData>::Share(real)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Both bases derive from IUnknown, so the casts say which one is meant. IUnknown is answered
    // through IGXModuleData every time, which keeps one identity for the object.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXModuleData*>(this)},
                         {&IID_IGXModuleData, static_cast<IGXModuleData*>(this)},
                         {&IID_IGXAsyncDAEOp, static_cast<IGXAsyncDAEOp*>(this)}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT CreateQuery(IGXQuery**) override { return GXE_NOTAVAILABLE; }
  // Connections come from the real module, so synchronous work runs against the SQLite database.
  HRESULT CreateConn(unsigned long f, unsigned long d, IGXValList* p, IGXDataConn** out) override {
    return m_real->CreateConn(f, d, p, out);
  }
  HRESULT GetDrivers(IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT DriverSupported(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDataSources(unsigned long, unsigned long, IGXValList**) override { return GXE_NOTAVAILABLE; }

  HRESULT AsyncQuery(unsigned long flags, IGXQuery* query, IGXValList* props, IGXValList*, IGXObject*,
                     IGXResultSet** resultSet, IGXOrder** order) override {
    flagsWord = flags;
    // Only the address is kept. The place it points to must still exist when Complete writes the
    // result set there.
    m_slot = resultSet;
    // The query and the properties are needed after this call has returned, so they are held until
    // Complete uses them.
    m_query = GXPtr<IGXQuery>::Share(query);
    m_props = GXPtr<IGXValList>::Share(props);
    pending = GXPtr<GXOrder>::Adopt(new GXOrder);
    *order = pending.get();
    // The order now has two owners: pending keeps the reference it was created with, and the
    // caller gets this one.
    pending->AddRef();
    return GX_OK;
  }
  // What the driver's own thread does when the query has run.
  void Complete() {
    // A failed assertion leaves only this function, so the order then stays pending and the
    // caller's later expectations fail.
    GXPtr<IGXDataConn> conn;
    ASSERT_EQ(m_real->CreateConn(0, 1, m_props.get(), conn.put()), GX_OK);
    ASSERT_EQ(conn->ExecuteQuery(0, m_query.get(), nullptr, nullptr, m_slot), GX_OK);
    // Comes after the slot is filled: whoever sees the order done may read the result set at once.
    pending->Done(0);
  }
  HRESULT AsyncInsert(unsigned long, IGXValList*, IGXTable*) override { return GXE_NOTAVAILABLE; }
  HRESULT AsyncUpdate(unsigned long, IGXValList*, IGXTable*, const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT AsyncDelete(unsigned long, IGXValList*, IGXTable*, const char*) override { return GXE_NOTAVAILABLE; }

  unsigned long flagsWord = 0;
  GXPtr<GXOrder> pending;

 private:
  GXBasic m_ref;
  GXPtr<IGXModuleData> m_real;
  IGXResultSet** m_slot = nullptr;
  GXPtr<IGXQuery> m_query;
  GXPtr<IGXValList> m_props;
};

TEST_F(DataTest, AnAsynchronousResultAnswers0x80160001UntilItsOrderIsDone) {
  StartPlain();
  auto plain = GXPtr<IGXModuleData>::Adopt(new GXTestSqliteModuleOf<InitKind::Plain>);
  auto driver = GXPtr<AsyncDriver>::Adopt(new AsyncDriver(plain.get()));
  // Made directly and not through the module, since the module has only driver 1 configured and
  // knows nothing of this AsyncDriver. The id 16 is also what the flags are worked out with below.
  auto conn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(module.get(), driver.get(), 16, Props().get()));
  auto query = Query("SELECT name FROM customers ORDER BY id");

  auto trans = GXPtr<FakeTrans>::Adopt(new FakeTrans);
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(Exec(conn.get(), query.get(), trans.get(), &rs, GX_DA_EXEC_ASYNC), GXE_DA_ASYNCINTRANS);
  // pending is set in AsyncQuery, so its being null shows that the driver was never called.
  EXPECT_FALSE(driver->pending) << "refused before anything was done";

  ASSERT_EQ(Exec(conn.get(), query.get(), nullptr, &rs, GX_DA_EXEC_ASYNC | 2), GX_OK);
  // The driver receives the flags as GXAsyncFlags makes them from the caller's flags and the
  // driver id 16.
  EXPECT_EQ(driver->flagsWord, GXAsyncFlags(GX_DA_EXEC_ASYNC | 2, 16));
  // Starts at a value that is not expected, so that the 0 below must have been written by the
  // call.
  unsigned long state = 9;
  EXPECT_EQ(rs->GetStatus(&state), GX_OK);
  EXPECT_EQ(state, 0u);
  char name[16] = {};
  EXPECT_EQ(rs->FetchNext(), GXE_DA_NOTCOMPLETE);
  EXPECT_EQ(rs->GetValueByOrd(1, name, sizeof name), GXE_DA_NOTCOMPLETE);
  GXPtr<IGXOrder> order;
  ASSERT_EQ(rs->GetOrder(order.put()), GX_OK);
  EXPECT_EQ(order.get(), driver->pending.get());

  driver->Complete();
  // The first row is current without a FetchNext, so "Ann" is read right away; the FetchNext after
  // it moves on to the second of the three rows.
  EXPECT_EQ(rs->GetValueByOrd(1, name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "Ann");
  EXPECT_EQ(rs->FetchNext(), GX_OK);

  // A driver without IGXAsyncDAEOp fails the asynchronous query only.
  auto syncConn = Connect();
  EXPECT_EQ(Exec(syncConn.get(), query.get(), nullptr, &rs, GX_DA_EXEC_ASYNC), GXE_NOINTERFACE);
  ASSERT_EQ(Exec(syncConn.get(), query.get(), nullptr, &rs), GX_OK);
  // A result set from a synchronous query has no status to report, while GetOrder succeeds and
  // gives a null order.
  EXPECT_EQ(rs->GetStatus(&state), GXE_NOTAVAILABLE);
  ASSERT_EQ(rs->GetOrder(order.put()), GX_OK);
  EXPECT_FALSE(order);
}

}  // namespace
}  // namespace datatest

// com.tavoware.odbc over the ODBC driver on unixODBC and the SQLite ODBC
// driver (the temporary odbc.ini of the driver's tests): connections wrapped
// in com.tavoware.data classes, the driver's result set natives, and an
// asynchronous query whose result set is read through the bridge's own
// result set once its order is done; the pending result set on a scripted
// operation; the driver's transaction resource ending a connection's work,
// and its cache cleaner closing an idle connection on a driven clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gx/clock.h"
#include "gx/order.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "java_calls.h"
#include "odbc_test_support.h"
#include "req_module.h"

namespace {

class OdbcFromJava : public odbctest::OdbcTest, protected GXJavaCalls {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    StartJava();
    WriteSharedDataSources("");
    beforeInit = [this](IGXContext* c) {
      GXCreateModuleThread(threads.put());
      c->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
      c->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
      requests = GXPtr<GXReqModule>::Adopt(new GXReqModule());
      requests->Init(c);
    };
    Start(conf);
    props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "books");
    m_module = Keep(GXJavaConstructorCOM("com/tavoware/odbc/DSODBCModule", static_cast<IGXModuleData*>(module.get())));
    ASSERT_NE(m_module, nullptr);
    m_props = Keep(GXJavaConstructorCOM("com/tavoware/util/ValList", props.get()));
  }
  void TearDown() override {
    EndJava();
    Stop();
    if (requests) requests->Uninit(nullptr);
    requests.reset();
    threads.reset();
    OdbcTest::TearDown();
  }
  HObject* Connect() {
    return Obj(m_module, "createConnnative", "(IILcom/tavoware/types/COM;)Lcom/tavoware/data/DataConn;", 0, 1, m_props);
  }
  HObject* JavaQuery(const char* sql) { return Keep(GXJavaConstructorCOM("com/tavoware/data/Query", Query(sql).get())); }
  HObject* Execute(HObject* conn, const char* sql, HObject* trans = nullptr) {
    return Obj(conn, "executeQuerynative",
               "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)Lcom/tavoware/data/ResultSet;",
               0, JavaQuery(sql), trans, nullptr);
  }
  jint Release(HObject* o) { return Int(o, "COMClear", "()I"); }
  // The native object a Java object holds, as the interface.
  template <class I>
  GXPtr<I> Held(HObject* o, const GUID& iid) {
    return GXPtr<I>::Adopt(static_cast<I*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(o), iid)));
  }

  odbctest::Conf conf = odbctest::Conf().Library(1, odbctest::kDriverManager);  // set before SetUp
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXReqModule> requests;
  GXPtr<IGXValList> props;
  HObject* m_module = nullptr;
  HObject* m_props = nullptr;
};

TEST_F(OdbcFromJava, ConnectionsResultSetsAndPreparedQueriesInTheDataClasses) {
  HObject* conn = Connect();
  ASSERT_TRUE(Is(conn, "com/tavoware/data/DataConn")) << AllRecords();
  Execute(conn, "CREATE TABLE blobs (id integer, data blob)");
  Execute(conn, "INSERT INTO blobs VALUES (1, X'0102030405060708090A')");
  HObject* rs = Execute(conn, "SELECT id, data FROM blobs");
  ASSERT_TRUE(Is(rs, "com/tavoware/data/ResultSet"));
  EXPECT_EQ(Int(rs, "getValueIntnative", "(I)I", 1), 1);

  // The driver's result set through its own class: 65536 bytes, zeros after the value.
  GXPtr<IGXResultSet> driverRs = Held<IGXResultSet>(rs, IID_IGXResultSet);
  ASSERT_TRUE(driverRs);
  HObject* odbcRs = Keep(GXJavaConstructorCOM("com/tavoware/odbc/DSODBCResultSet", driverRs.get()));
  auto bytes = static_cast<jbyteArray>(GXJvmRef(Obj(odbcRs, "getValueBinarynative", "(I)[B", 2)));
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(Env()->GetArrayLength(bytes), 65536);
  jbyte got[12];
  Env()->GetByteArrayRegion(bytes, 0, 12, got);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], i < 10 ? i + 1 : 0) << i;
  // Row 0 reaches the driver.
  GXPtr<IGXResultSet> other;
  GXPtr<IGXDataConn> nativeConn = Held<IGXDataConn>(conn, IID_IGXDataConn);
  ASSERT_EQ(nativeConn->ExecuteQuery(0, Query("SELECT id FROM blobs").get(), nullptr, nullptr, other.put()), GX_OK);
  EXPECT_EQ(Int(odbcRs, "moveTonative", "(I)I", 0), static_cast<jint>(other->MoveTo(0)));
  EXPECT_NE(Int(odbcRs, "moveTonative", "(I)I", 0), -1);

  // A prepared query of the driver is a DSODBCPreparedQuery.
  HObject* odbcConn = Keep(GXJavaConstructorCOM("com/tavoware/odbc/DSODBCConn", nativeConn.get()));
  HObject* prepared = Obj(
      odbcConn, "prepareQuerynative",
      "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)Lcom/tavoware/odbc/DSODBCPreparedQuery;",
      0, JavaQuery("SELECT id FROM blobs WHERE id = ?"), nullptr, nullptr);
  ASSERT_TRUE(Is(prepared, "com/tavoware/odbc/DSODBCPreparedQuery")) << AllRecords();
  auto params = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(params.get(), "1", 1);
  HObject* javaParams = Keep(GXJavaConstructorCOM("com/tavoware/util/ValList", params.get()));
  HObject* preparedRs =
      Obj(prepared, "executenative",
          "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)Lcom/tavoware/data/ResultSet;", 0,
          javaParams, nullptr, nullptr);
  ASSERT_TRUE(Is(preparedRs, "com/tavoware/data/ResultSet"));
  EXPECT_EQ(Int(preparedRs, "getValueIntnative", "(I)I", 1), 1);
}

TEST_F(OdbcFromJava, AsyncQueryResultSetIsReadOnceItsOrderIsDone) {
  HObject* conn = Connect();
  Execute(conn, "CREATE TABLE t (id integer)");
  Execute(conn, "INSERT INTO t VALUES (7)");
  GXPtr<IGXAsyncDAEOp> nativeAsync;
  ASSERT_EQ(module->QueryInterface(IID_IGXAsyncDAEOp, nativeAsync.put_void()), GX_OK);
  HObject* async = Keep(GXJavaConstructorCOM("com/tavoware/odbc/DSODBCAsync", nativeAsync.get()));
  jobject holder = reinterpret_cast<jobject>(execute_java_dynamic_method(
      m_ee, async, "asyncQuerynative",
      "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)"
      "Lcom/tavoware/types/asyncQueryIAsyncDAEOp;",
      static_cast<jint>(GXAsyncFlags(0, 1)), JavaQuery("SELECT id FROM t"), m_props, nullptr, nullptr));
  ASSERT_NE(holder, nullptr) << AllRecords();
  jclass cls = Env()->GetObjectClass(holder);
  auto* rs = Keep(GXJvmHandle<HObject>(
      Env()->GetObjectField(holder, Env()->GetFieldID(cls, "resultSet", "Lcom/tavoware/data/ResultSet;"))));
  auto* order =
      Keep(GXJvmHandle<HObject>(Env()->GetObjectField(holder, Env()->GetFieldID(cls, "order", "Lcom/tavoware/util/Order;"))));
  ASSERT_TRUE(rs && order);
  Env()->DeleteLocalRef(holder);  // the result set outlives the holder
  GXPtr<IGXOrder> nativeOrder = Held<IGXOrder>(order, IID_IGXOrder);
  IGXOrder* orders[] = {nativeOrder.get()};
  unsigned long index = 0;
  ASSERT_EQ(GXWaitForOrder(orders, 1, &index, 10000), GX_OK);
  EXPECT_EQ(Int(rs, "getValueIntnative", "(I)I", 1), 7);
  EXPECT_EQ(Int(rs, "fetchNextnative", "()I"), static_cast<jint>(GX_DA_NOMOREROWS));
}

// An asynchronous operation that keeps the place it is given and fills it
// when the test says.
class HeldAsync final : public IGXAsyncDAEOp {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAsyncDAEOp, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT AsyncQuery(unsigned long, IGXQuery*, IGXValList*, IGXValList*, IGXObject* owner, IGXResultSet** resultSet,
                     IGXOrder** order) override {
    if (fail) return GXE_NOTAVAILABLE;
    this->owner = GXPtr<IGXObject>::Share(owner);
    slot = resultSet;
    this->order = GXPtr<GXOrder>::Adopt(new GXOrder);
    *order = GXPtr<IGXOrder>::Share(this->order.get()).detach();
    return GX_OK;
  }
  HRESULT AsyncInsert(unsigned long, IGXValList*, IGXTable*) override { return GXE_NOTAVAILABLE; }
  HRESULT AsyncUpdate(unsigned long, IGXValList*, IGXTable*, const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT AsyncDelete(unsigned long, IGXValList*, IGXTable*, const char*) override { return GXE_NOTAVAILABLE; }
  GXPtr<IGXObject> owner;
  IGXResultSet** slot = nullptr;
  GXPtr<GXOrder> order;
  bool fail = false;

 private:
  GXBasic m_ref;
};

TEST_F(OdbcFromJava, PendingResultSetAnswersNotCompleteUntilItsOrderIsDone) {
  HObject* conn = Connect();
  Execute(conn, "CREATE TABLE p (id integer)");
  Execute(conn, "INSERT INTO p VALUES (3)");
  auto held = GXPtr<HeldAsync>::Adopt(new HeldAsync);
  HObject* async = Keep(GXJavaConstructorCOM("com/tavoware/odbc/DSODBCAsync", static_cast<IGXAsyncDAEOp*>(held.get())));
  const char* sig =
      "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)"
      "Lcom/tavoware/types/asyncQueryIAsyncDAEOp;";
  jobject holder = reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, async, "asyncQuerynative", sig, 0,
                                                                         nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(holder, nullptr);
  jclass cls = Env()->GetObjectClass(holder);
  auto* rs = Keep(GXJvmHandle<HObject>(
      Env()->GetObjectField(holder, Env()->GetFieldID(cls, "resultSet", "Lcom/tavoware/data/ResultSet;"))));
  ASSERT_NE(rs, nullptr);
  ASSERT_TRUE(held->slot && held->owner);
  EXPECT_EQ(Int(rs, "fetchNextnative", "()I"), static_cast<jint>(GXE_DA_NOTCOMPLETE));
  // The driver writes its place, then completes the order.
  GXPtr<IGXDataConn> nativeConn = Held<IGXDataConn>(conn, IID_IGXDataConn);
  ASSERT_EQ(nativeConn->ExecuteQuery(0, Query("SELECT id FROM p").get(), nullptr, nullptr, held->slot), GX_OK);
  held->order->Done(0);
  held->owner.reset();
  EXPECT_EQ(Int(rs, "getValueIntnative", "(I)I", 1), 3);
  // A refused operation gives no holder.
  held->fail = true;
  EXPECT_EQ(reinterpret_cast<jobject>(
                execute_java_dynamic_method(m_ee, async, "asyncQuerynative", sig, 0, nullptr, nullptr, nullptr, nullptr)),
            nullptr);
}

// The resource the driver registers for a connection in a transaction,
// driven from Java: the vote, then the work committed or rolled back, seen
// from another connection.
TEST_F(OdbcFromJava, TransResourceVotesThenCommitsOrRollsBack) {
  HObject* conn = Connect();
  Execute(conn, "CREATE TABLE moves (id integer)");
  const struct {
    const char* what;
    const char* end;
    jint rowsAfter;
  } cases[] = {{"committed", "commitnative", 1}, {"rolled back", "rollbacknative", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
    HObject* javaTrans = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXTrans*>(trans.get())));
    ASSERT_NE(Execute(conn, "INSERT INTO moves VALUES (1)", javaTrans), nullptr) << AllRecords();
    ASSERT_NE(trans->Resource(), nullptr);
    HObject* resource = Keep(GXJavaConstructorCOM("com/tavoware/odbc/DSODBCTransRes", trans->Resource()));
    EXPECT_EQ(Int(resource, "preparenative", "()I"), static_cast<jint>(GX_TRANS_VOTE_COMMIT));
    EXPECT_EQ(Int(resource, c.end, "()I"), 0);
    HObject* other = Connect();
    HObject* count = Execute(other, "SELECT count(*) FROM moves");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(Int(count, "getValueIntnative", "(I)I", 1), c.rowsAfter);
    Release(count);
    Release(other);
  }
  // Auto-commit is on again: this row is seen at once.
  Execute(conn, "INSERT INTO moves VALUES (2)");
  HObject* other = Connect();
  HObject* count = Execute(other, "SELECT count(*) FROM moves");
  EXPECT_EQ(Int(count, "getValueIntnative", "(I)I", 1), 2);
}

// The cleaner's callback of the driver's connection cache, called from
// Java: a free connection stays until its idle time is over, then is closed
// and its item dropped. The module's own timer is set far off, so only the
// Java call cleans.
class OdbcCacheFromJava : public OdbcFromJava {
 protected:
  void SetUp() override {
    manual = std::make_shared<GXManualClock>();
    clock = manual;
    conf.Line("DAE\\ODBC", "CacheCleanInterval = 3600").Line("DAE\\ODBC", "CacheConnTimeOut = 15");
    OdbcFromJava::SetUp();
  }
  std::shared_ptr<GXManualClock> manual;
};

TEST_F(OdbcCacheFromJava, CleanerCallbackClosesAnIdleConnection) {
  HObject* conn = Connect();
  ASSERT_TRUE(Is(conn, "com/tavoware/data/DataConn")) << AllRecords();
  Release(conn);  // free in the cache from now on
  ASSERT_EQ(module->ConnCache().Count(), 1u);
  auto callback = GXPtr<IGXEventTimerCallback>::Adopt(new GXConnCacheCB<GXDSODBCModule>(module.get()));
  HObject* cleaner = Keep(GXJavaConstructorCOM("com/tavoware/odbc/ConnCacheCB", callback.get()));
  manual->Advance(std::chrono::seconds(10));
  EXPECT_EQ(Int(cleaner, "executenative", "()I"), 0);
  EXPECT_EQ(module->ConnCache().Count(), 1u) << "idle 10 s of 15";
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 1u);
  manual->Advance(std::chrono::seconds(10));
  EXPECT_EQ(Int(cleaner, "executenative", "()I"), 0);
  EXPECT_EQ(module->ConnCache().Count(), 0u);
  EXPECT_EQ(module->Stats().connectionsOpen.load(), 0u);
}

}  // namespace

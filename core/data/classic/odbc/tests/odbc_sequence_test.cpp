// Sequences on the scripted fake library: the statements of each database
// kind, refusals, a failure that leaves the connection in autocommit with
// nothing committed, and numbers that 8 threads take at once, each once.
#include <set>
#include <thread>

#include "odbc_sequence.h"
#include "odbc_test_support.h"

namespace odbctest {
namespace {

// No database runs behind these tests: the fake library records the SQL text and counts the calls,
// and its scripted return codes make them succeed or fail.
class SequenceOdbc : public OdbcTest {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  }
  // Connects to the fake under the given product name and returns the sequence manager asked of
  // that connection. The connection goes back through conn, so that a test can release it or enrol
  // it in a transaction itself.
  GXPtr<IGXSequenceMgr> Manager(Fake& fake, const char* dbms, GXPtr<IGXDataConn>* conn) {
    fake.Script("dbms", dbms);
    // 0 is SQL_SUCCESS: taking a number switches autocommit and ends a transaction, and both calls
    // must succeed by default.
    fake.Script("setconnectoption.rc", "0");
    fake.Script("transact.rc", "0");
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", dbms);
    GXSetValListString(props.get(), "USER", "ann");
    EXPECT_EQ(module->CreateConn(0x1, 1, props.get(), conn->put()), GX_OK) << AllRecords();
    GXPtr<IGXSequenceMgr> manager;
    EXPECT_EQ((*conn)->QueryInterface(IID_IGXSequenceMgr, manager.put_void()), GX_OK);
    return manager;
  }
};

// Oracle has sequences of its own; the other kinds keep the numbers in a table. There GetNext
// locks the table, reads the highest value and inserts the next one. SQL Server takes its lock
// with hints in the SELECT instead of a LOCK TABLE statement. The IDENTITY columns of Sybase and
// SQL Server accept an explicit value only while IDENTITY_INSERT is on, so it is switched on and
// off around the insert.
TEST_F(SequenceOdbc, EachDatabaseKindGetsItsStatements) {
  const struct {
    const char* dbms;
    const char* create;
    const char* next;  // the statements of GetNext, one a line
  } cases[] = {
      {"Oracle", "CREATE SEQUENCE seq START WITH 1 INCREMENT BY 1\n", "SELECT seq.NEXTVAL FROM DUAL\n"},
      {"Informix Dynamic Server", "CREATE TABLE seq(SEQVAL SERIAL(1), INCR INTEGER)\n",
       "LOCK TABLE seq IN EXCLUSIVE MODE\nSELECT MAX(SEQVAL) FROM seq\nINSERT INTO seq(SEQVAL, INCR) VALUES (1, 1)\n"},
      {"Sybase SQL Server", "CREATE TABLE seq(SEQVAL NUMERIC(10,0) IDENTITY , INCR INT)\n",
       "LOCK TABLE seq IN EXCLUSIVE MODE\nSELECT MAX(SEQVAL) FROM seq\nSET IDENTITY_INSERT seq ON\n"
       "INSERT INTO seq (SEQVAL, INCR) VALUES (1, 1)\nSET IDENTITY_INSERT seq OFF\n"},
      {"Microsoft SQL Server", "CREATE TABLE seq(SEQVAL NUMERIC(10,0) IDENTITY , INCR INT)\n",
       "SELECT MAX(SEQVAL) FROM seq WITH (TABLOCKX, HOLDLOCK)\nSET IDENTITY_INSERT seq ON\n"
       "INSERT INTO seq (SEQVAL, INCR) VALUES (1, 1)\nSET IDENTITY_INSERT seq OFF\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dbms);
    Fake fake(GX_FAKE_ODBC);
    GXPtr<IGXDataConn> conn;
    GXPtr<IGXSequenceMgr> manager = Manager(fake, c.dbms, &conn);
    ASSERT_TRUE(manager);
    GXPtr<IGXSequence> seq;
    ASSERT_EQ(manager->CreateSequence("seq", nullptr, 0, 0, nullptr, seq.put()), GX_OK) << AllRecords();
    EXPECT_EQ(fake.Get("sql.log"), c.create);
    // The log is emptied so that it holds the statements of GetNext alone when it is compared.
    fake.Script("sql.log", "");
    unsigned long value = 0;
    ASSERT_EQ(seq->GetNext(&value), GX_OK) << AllRecords();
    // The table has no row yet, so the first number is the start value itself and not start plus
    // increment.
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(fake.Get("sql.log"), c.next);
    // The number is committed on its own, on Oracle's sequence as well.
    EXPECT_EQ(fake.Count("SQLTransact.commit"), 1);
    ASSERT_EQ(seq->GetNext(&value), GX_OK);
    EXPECT_EQ(value, 2u);
  }
  // Every round passes 0 for start and increment, so four database kinds leave four records of
  // each kind.
  EXPECT_EQ(Records("sequence start 0 taken as 1"), 4u);
  EXPECT_EQ(Records("sequence increment 0 taken as 1"), 4u);
}

TEST_F(SequenceOdbc, RefusalsAndFailuresLeaveNothingOpen) {
  Fake fake(GX_FAKE_ODBC);
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXSequenceMgr> manager = Manager(fake, "FakeDB", &conn);
  ASSERT_TRUE(manager);
  GXPtr<IGXSequence> seq;
  // An unknown product name still yields a manager; the refusal comes from CreateSequence, before
  // any statement is sent.
  EXPECT_EQ(manager->CreateSequence("seq", nullptr, 1, 1, nullptr, seq.put()), 0x8024000Du);
  EXPECT_EQ(Records("sequences are not supported for this database"), 1u);
  EXPECT_EQ(fake.Count("SQLExecDirect"), 0);

  conn.reset();
  manager = Manager(fake, "Informix", &conn);
  const struct {
    const char* name;
    const char* column;
  } bad[] = {{"", nullptr}, {nullptr, nullptr}, {"seq; DROP TABLE t", nullptr}, {"seq", "v) --"}};
  // Table and column names become part of the SQL text and cannot be bound as parameters, so a
  // name that is empty, null or holds other characters is refused before it reaches the library.
  for (const auto& b : bad) EXPECT_EQ(manager->CreateSequence(b.name, b.column, 1, 1, nullptr, seq.put()), 0x8024000Du);
  EXPECT_EQ(fake.Count("SQLExecDirect"), 0);
  EXPECT_EQ(manager->GetSequence("empty", nullptr, seq.put()), 0x8024000Du);  // no row yet
  EXPECT_EQ(Records("sequence table is empty"), 1u);

  ASSERT_EQ(manager->CreateSequence("seq", "n", 10, 5, nullptr, seq.put()), GX_OK);
  // -1 is SQL_ERROR: from here on each statement fails, the first one of GetNext included.
  fake.Script("execdirect.rc", "-1");
  unsigned long value = 7;
  EXPECT_EQ(seq->GetNext(&value), 0x8024000Du);
  // The 7 set beforehand shows that a failed call clears the caller's value and does not leave it
  // as it was.
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(fake.Count("SQLTransact.rollback"), 1);
  EXPECT_EQ(fake.Count("SQLTransact.commit"), 0);
  EXPECT_EQ(fake.Count("SQLSetConnectOption"), 2);  // off, and on again
  fake.Script("execdirect.rc", "0");
  ASSERT_EQ(seq->GetNext(&value), GX_OK);
  // The failed attempt used up no number: the next try gives the start value 10, and the one after
  // it 10 + 5 = 15.
  EXPECT_EQ(value, 10u);
  ASSERT_EQ(seq->GetNext(&value), GX_OK);
  EXPECT_EQ(value, 15u);
  // Asking for the current number does not advance the sequence.
  EXPECT_EQ(seq->GetCurrent(&value), GX_OK);
  EXPECT_EQ(value, 15u);

  // Found again: start and increment from the table.
  GXPtr<IGXSequence> again;
  ASSERT_EQ(manager->GetSequence("seq", "n", again.put()), GX_OK) << AllRecords();
  EXPECT_EQ(seq->Drop(), GX_OK);
  EXPECT_EQ(fake.Get("last.sql"), "DROP TABLE seq");
  EXPECT_EQ(seq->GetNext(&value), 0x8024000Du);  // dropped: no connection
}

// A connection enrolled in a transaction takes its numbers inside it: the
// sequence neither commits nor touches autocommit; the caller's end decides.
TEST_F(SequenceOdbc, InACallersTransactionTheNumberGoesWithIt) {
  Fake fake(GX_FAKE_ODBC);
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXSequenceMgr> manager = Manager(fake, "Informix", &conn);
  ASSERT_TRUE(manager);
  GXPtr<IGXSequence> seq;
  ASSERT_EQ(manager->CreateSequence("seq", nullptr, 1, 1, nullptr, seq.put()), GX_OK);
  // The transaction is handed to ExecuteQuery only. GetNext has no argument for one: it follows
  // the connection the sequence came from, which the UPDATE has enrolled.
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(conn->ExecuteQuery(0, Query("UPDATE orders SET n = 1").get(), trans.get(), nullptr, rs.put()), GX_OK)
      << AllRecords();
  // Counted after the UPDATE, because enrolling the connection may switch autocommit itself; only
  // calls made by GetNext may not add to it.
  const long options = fake.Count("SQLSetConnectOption");
  unsigned long value = 0;
  ASSERT_EQ(seq->GetNext(&value), GX_OK) << AllRecords();
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(fake.Count("SQLTransact.commit"), 0);
  EXPECT_EQ(fake.Count("SQLTransact.rollback"), 0);
  EXPECT_EQ(fake.Count("SQLSetConnectOption"), options);
  EXPECT_EQ(trans->Rollback(), GX_OK);
  // This one rollback is the caller's; the count was still 0 after GetNext.
  EXPECT_EQ(fake.Count("SQLTransact.rollback"), 1);

  // Out of the transaction again: a number of its own, committed.
  ASSERT_EQ(seq->GetNext(&value), GX_OK);
  EXPECT_EQ(fake.Count("SQLTransact.commit"), 1);
}

TEST_F(SequenceOdbc, EightThreadsNeverShareANumber) {
  Fake fake(GX_FAKE_ODBC);
  GXPtr<IGXDataConn> first;
  GXPtr<IGXSequenceMgr> manager = Manager(fake, "Microsoft SQL Server", &first);
  ASSERT_TRUE(manager);
  GXPtr<IGXSequence> seq;
  ASSERT_EQ(manager->CreateSequence("tickets", nullptr, 1, 1, nullptr, seq.put()), GX_OK);
  unsigned long value = 0;
  // Takes number 1 before the threads start, because GetSequence fails on a table without a row.
  ASSERT_EQ(seq->GetNext(&value), GX_OK);

  constexpr int kThreads = 8, kEach = 50;
  // Sized before the threads start and never resized, and each thread appends only to its own
  // element, so the lists need no lock.
  std::vector<std::vector<unsigned long>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
      GXSetValListString(props.get(), "DSN", "Microsoft SQL Server");
      // Each thread connects as a user of its own and finds the sequence through its own
      // connection, so what keeps the numbers apart must work across connections.
      GXSetValListString(props.get(), "USER", ("user" + std::to_string(t)).c_str());
      GXPtr<IGXDataConn> conn;
      if (module->CreateConn(0x1, 1, props.get(), conn.put()) != GX_OK) return;
      GXPtr<IGXSequenceMgr> own;
      conn->QueryInterface(IID_IGXSequenceMgr, own.put_void());
      GXPtr<IGXSequence> mine;
      if (own->GetSequence("tickets", nullptr, mine.put()) != GX_OK) return;
      for (int i = 0; i < kEach; ++i) {
        unsigned long n = 0;
        // A failed call is skipped here and shows up below as a total that is too small; the same
        // goes for a thread that returned early.
        if (mine->GetNext(&n) == GX_OK) got[t].push_back(n);
      }
    });
  for (std::thread& t : threads) t.join();
  // Number 1 was taken before the threads, so it is counted here from the start.
  std::set<unsigned long> all{1};
  size_t count = 1;
  for (const auto& g : got) {
    count += g.size();
    all.insert(g.begin(), g.end());
  }
  // 1 + 8 * 50 = 401 numbers. A set of the same size proves that none came twice, and 401 as the
  // highest that none was skipped.
  EXPECT_EQ(count, 1u + kThreads * kEach) << AllRecords();
  EXPECT_EQ(all.size(), count);
  EXPECT_EQ(*all.rbegin(), count);
}

}  // namespace
}  // namespace odbctest

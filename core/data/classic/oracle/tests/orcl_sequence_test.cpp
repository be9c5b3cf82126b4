// The Oracle driver's sequences on libgxoci: CREATE SEQUENCE as asked (a
// name that exists refused, a start or increment of 0 made 1), numbers that
// leave a transaction as it was, CURRVAL before NEXTVAL refused, lookups by
// owner, DROP, and names or options that cannot stand in SQL.
#include "one_resource_trans.h"
#include "orcl_front_support.h"
#include "orcl_sequence.h"

namespace orcltest {
namespace {

// Sequences are reached through a connection taken straight from the driver, while the inherited
// one from the front end runs ordinary statements beside it.
class OrclSequences : public OrclFrontTest {
 protected:
  // StartFront has to run first, because it sets the driver pointer used here to open the
  // connection.
  void SetUp() override {
    OrclFrontTest::SetUp();
    StartFront();
    auto props = Props();
    ASSERT_EQ(driver->CreateConn(0x1, 16, props.get(), physical.put()), GX_OK);
    ASSERT_EQ(physical->QueryInterface(IID_IGXSequenceMgr, mgr.put_void()), GX_OK);
  }
  // The sequence manager and its connection are released before the base class lets go of the
  // driver and the front end they came from.
  void TearDown() override {
    mgr.reset();
    physical.reset();
    OrclFrontTest::TearDown();
  }
  // Counts exact matches, letter case included, so "CREATE SEQUENCE s" and "CREATE SEQUENCE S" are
  // different texts here.
  size_t Parsed(const std::string& text) {
    size_t n = 0;
    for (const std::string& t : gxoci_test::parsed_texts()) n += t == text;
    return n;
  }
  // Hands back the result code instead of checking it, and can run inside a transaction. Any
  // result set is dropped on return.
  HRESULT Exec(IGXDataConn* c, const std::string& sql, IGXTrans* trans = nullptr) {
    GXPtr<IGXResultSet> rs;
    return c->ExecuteQuery(0, Query(sql).get(), trans, nullptr, rs.put());
  }
  GXPtr<IGXDataConn> physical;
  GXPtr<IGXSequenceMgr> mgr;
};

TEST_F(OrclSequences, CreateRunsWhatWasAskedAndRefusesANameThatExists) {
  gxoci_test::reset();
  GXPtr<IGXSequence> s;
  // Both zeros are replaced by 1, each with a log record of its own, so the first number is 1 and
  // the next 2.
  ASSERT_EQ(mgr->CreateSequence("s", nullptr, 0, 0, nullptr, s.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Parsed("CREATE SEQUENCE s START WITH 1 INCREMENT BY 1"), 1u);
  EXPECT_EQ(Records(0x8029003E), 1u);
  EXPECT_EQ(Records(0x8029003F), 1u);
  unsigned long n = 0;
  EXPECT_EQ(s->GetNext(&n), GX_OK);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(s->GetNext(&n), GX_OK);
  EXPECT_EQ(n, 2u);
  // Reading the current number does not advance the sequence: it repeats the 2 just given.
  EXPECT_EQ(s->GetCurrent(&n), GX_OK);
  EXPECT_EQ(n, 2u);

  GXPtr<IGXSequence> again;
  // Oracle folds unquoted names to one case, so "S" is the "s" made above. It is refused before
  // any CREATE is parsed.
  EXPECT_EQ(mgr->CreateSequence("S", nullptr, 5, 1, nullptr, again.put()), 0x8024000Du);
  EXPECT_FALSE(again);
  EXPECT_EQ(Parsed("CREATE SEQUENCE S START WITH 5 INCREMENT BY 1"), 0u);

  GXPtr<IGXSequence> t;
  // The options are appended as given, which is why the text brings its own leading space.
  // Starting at 10 with a step of 5, the numbers are 10 and 15.
  ASSERT_EQ(mgr->CreateSequence("t", "ID", 10, 5, " NOCACHE", t.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Parsed("CREATE SEQUENCE t START WITH 10 INCREMENT BY 5 NOCACHE"), 1u);
  EXPECT_EQ(t->GetNext(&n), GX_OK);
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(t->GetNext(&n), GX_OK);
  EXPECT_EQ(n, 15u);
}

TEST_F(OrclSequences, NumbersLeaveATransactionAsItWas) {
  GXPtr<IGXSequence> s;
  ASSERT_EQ(mgr->CreateSequence("s", nullptr, 1, 1, nullptr, s.put()), GX_OK);
  ASSERT_EQ(Exec(conn.get(), "CREATE TABLE t (id NUMBER(5))"), GX_OK);
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  // The insert has to run on the connection the sequence belongs to. On another one, GetNext could
  // not disturb this transaction.
  ASSERT_EQ(Exec(physical.get(), "INSERT INTO t VALUES (1)", trans.get()), GX_OK) << AllRecords();
  unsigned long n = 0;
  EXPECT_EQ(s->GetNext(&n), GX_OK);
  // The insert is still the transaction's: not seen elsewhere, gone on rollback.
  auto other = Props();
  GXPtr<IGXDataConn> second;
  // A separate logon sees only committed rows, so its count of 0 shows that GetNext did not commit
  // the insert.
  ASSERT_EQ(driver->CreateConn(0x1, 16, other.get(), second.put()), GX_OK);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(second->ExecuteQuery(0, Query("select count(*) from t").get(), nullptr, nullptr, rs.put()), GX_OK);
  unsigned long count = 9;
  rs->GetValueInt(1, &count);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(driver->InTrans(static_cast<GXDSORCLConn*>(physical.get())));
  EXPECT_EQ(trans->Rollback(), GX_OK);
  // Counting again after the rollback shows that the row was really undone, not committed late.
  ASSERT_EQ(second->ExecuteQuery(0, Query("select count(*) from t").get(), nullptr, nullptr, rs.put()), GX_OK);
  rs->GetValueInt(1, &count);
  EXPECT_EQ(count, 0u);
}

TEST_F(OrclSequences, LookupsCurrvalBeforeNextvalAndDrop) {
  GXPtr<IGXSequence> made;
  ASSERT_EQ(mgr->CreateSequence("numbers", nullptr, 3, 1, nullptr, made.put()), GX_OK);
  // Releasing the object leaves the sequence in the database, where it is looked up again below.
  made.reset();

  // Another logon: CURRVAL before its first NEXTVAL is refused.
  auto props = Props();
  GXPtr<IGXDataConn> fresh;
  ASSERT_EQ(driver->CreateConn(0x1, 16, props.get(), fresh.put()), GX_OK);
  GXPtr<IGXSequenceMgr> freshMgr;
  ASSERT_EQ(fresh->QueryInterface(IID_IGXSequenceMgr, freshMgr.put_void()), GX_OK);
  GXPtr<IGXSequence> s;
  ASSERT_EQ(freshMgr->GetSequence("scott.numbers", nullptr, s.put()), GX_OK) << AllRecords();
  unsigned long n = 0;
  // CURRVAL belongs to a session, and this logon has not drawn a number yet. The refused call uses
  // none up, so GetNext still gives the start value 3.
  EXPECT_EQ(s->GetCurrent(&n), 0x8024000Du);
  EXPECT_NE(ErrorCode(s.get()), "");
  EXPECT_EQ(s->GetNext(&n), GX_OK);
  EXPECT_EQ(n, 3u);

  GXPtr<IGXSequence> missing;
  EXPECT_EQ(freshMgr->GetSequence("nowhere", nullptr, missing.put()), 0x8024000Du);
  // The owner in front of the name narrows the search: a sequence of that name exists, but not
  // under this owner.
  EXPECT_EQ(freshMgr->GetSequence("other_owner.numbers", nullptr, missing.put()), 0x8024000Du);

  EXPECT_EQ(s->Drop(), GX_OK);
  // The object outlives the sequence it stands for, so a call after Drop fails with a code and the
  // name is no longer found.
  EXPECT_EQ(s->GetNext(&n), 0x8024000Du);
  EXPECT_EQ(freshMgr->GetSequence("numbers", nullptr, missing.put()), 0x8024000Du);
}

TEST_F(OrclSequences, NamesAndOptionsThatCannotStandInSqlRunNothing) {
  gxoci_test::reset();
  GXPtr<IGXSequence> s;
  // Names are checked on creation and on lookup, and options as well. An empty name is a different
  // case, with its own code and a log record.
  EXPECT_EQ(mgr->CreateSequence("s; drop table t", nullptr, 1, 1, nullptr, s.put()), 0x80240002u);
  EXPECT_EQ(mgr->CreateSequence("s", nullptr, 1, 1, " NOCACHE; DROP TABLE t", s.put()), 0x80240002u);
  EXPECT_EQ(mgr->GetSequence("x' or '1'='1", nullptr, s.put()), 0x80240002u);
  EXPECT_EQ(mgr->CreateSequence("", nullptr, 1, 1, nullptr, s.put()), 0x8024000Du);
  EXPECT_EQ(Records(0x8029003C), 1u);
  // Nothing at all was parsed, so the checks come even before the query that looks whether a name
  // exists.
  EXPECT_TRUE(gxoci_test::parsed_texts().empty());
}

}  // namespace
}  // namespace orcltest

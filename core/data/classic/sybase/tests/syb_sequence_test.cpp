// Sequences of the Sybase driver on libgxct: tables of their own with an
// identity column, numbers from the start by the increment, the current
// number, a table opened again, Drop, refusals; numbers never handed out
// twice across threads; a number drawn inside the caller's transaction.
#include <set>
#include <thread>
#include <vector>

#include "one_resource_trans.h"
#include "syb_cda.h"
#include "syb_conn.h"
#include "syb_test_support.h"

namespace sybtest {
namespace {

using gxsyb::GXCda;

class SybSequence : public SybTest {
 protected:
  void SetUp() override {
    SybTest::SetUp();
    Start();
    conn = Connect();
    ASSERT_TRUE(conn);
    ASSERT_EQ(conn->QueryInterface(IID_IGXSequenceMgr, mgr.put_void()), GX_OK);
  }
  void TearDown() override {
    mgr.reset();
    conn.reset();
    SybTest::TearDown();
  }
  GXPtr<IGXDataConn> Connect() {
    GXPtr<IGXDataConn> c;
    EXPECT_EQ(module->CreateConn(0x1, 32, Props().get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  std::string Query(IGXDataConn* c, const std::string& sql) {
    auto* sc = static_cast<GXDSSYBConn*>(c);
    GXCda cda(sc->Handle(), sc);
    if (cda.executeDirect(sql.c_str()) != GX_OK) return "<failed>";
    if (cda.state() != GXCda::kRows) return "";  // no rows
    CS_DATAFMT format{};
    format.datatype = CS_CHAR_TYPE;
    format.maxlength = 100;
    format.count = 1;
    char text[100] = {};
    CS_INT length = 0;
    CS_SMALLINT indicator = 0;
    std::string out;
    if (cda.bind(1, &format, text, &length, &indicator) != GX_OK) return "<unbound>";
    CS_INT rows = 0;
    while (cda.fetch(&rows) == GX_OK) out += (indicator == -1 ? std::string("NULL") : std::string(text, length)) + "|";
    return out;
  }
  static unsigned long Next(IGXSequence* s) {
    unsigned long n = 0;
    EXPECT_EQ(s->GetNext(&n), GX_OK);
    return n;
  }
  static unsigned long Current(IGXSequence* s) {
    unsigned long n = 99;
    EXPECT_EQ(s->GetCurrent(&n), GX_OK);
    return n;
  }
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXSequenceMgr> mgr;
};

TEST_F(SybSequence, NumbersFromTheStartByTheIncrement) {
  // Start 0 and increment 0 are 1 and 1; no column is SEQVAL.
  GXPtr<IGXSequence> ones;
  ASSERT_EQ(mgr->CreateSequence("ones", nullptr, 0, 0, nullptr, ones.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Current(ones.get()), 0u);  // nothing handed out yet
  EXPECT_EQ(Next(ones.get()), 1u);
  EXPECT_EQ(Next(ones.get()), 2u);
  EXPECT_EQ(Current(ones.get()), 2u);
  EXPECT_EQ(Query(conn.get(), "select SEQVAL from ones order by SEQVAL"), "1|2|");

  // A named column, start 10 by 5; the options stand after IDENTITY.
  GXPtr<IGXSequence> tens;
  ASSERT_EQ(mgr->CreateSequence("tens", "num", 10, 5, "NOT NULL", tens.put()), GX_OK) << AllRecords();
  bool sawOptions = false;
  for (const std::string& text : Sent())
    sawOptions |= text == "CREATE TABLE tens (num NUMERIC(10,0) IDENTITY NOT NULL, INCR INT)";
  EXPECT_TRUE(sawOptions);
  EXPECT_EQ(Next(tens.get()), 10u);
  EXPECT_EQ(Next(tens.get()), 15u);
  EXPECT_EQ(Next(tens.get()), 20u);
  EXPECT_EQ(Current(tens.get()), 20u);
  EXPECT_EQ(Query(conn.get(), "select INCR from tens where num = 15"), "5|");

  // Opened again: the smallest number is the start, its row's INCR the
  // increment, and the numbers go on.
  GXPtr<IGXSequence> again;
  ASSERT_EQ(mgr->GetSequence("tens", "num", again.put()), GX_OK) << AllRecords();
  EXPECT_EQ(Current(again.get()), 20u);
  EXPECT_EQ(Next(again.get()), 25u);

  // Drop: the table goes, the sequence answers nothing more; a second drop
  // of the same table is reported.
  EXPECT_EQ(again->Drop(), GX_OK);
  unsigned long n = 0;
  EXPECT_EQ(again->GetNext(&n), 0x8024000Du);
  EXPECT_EQ(again->Drop(), 0x8024000Du);
  EXPECT_EQ(tens->Drop(), 0x8024000Du);  // the server's DROP TABLE failed
  EXPECT_EQ(tens->GetCurrent(&n), 0x8024000Du);
}

TEST_F(SybSequence, RefusalsChangeNothing) {
  GXPtr<IGXSequence> s;
  struct Case {
    const char* what;
    HRESULT (*run)(IGXSequenceMgr*, IGXSequence**);
    uint32_t logged;
  };
  const Case cases[] = {
      {"no name", [](IGXSequenceMgr* m, IGXSequence** o) { return m->CreateSequence("", nullptr, 1, 1, nullptr, o); },
       0x8031003C},
      {"a name that is no identifier",
       [](IGXSequenceMgr* m, IGXSequence** o) { return m->CreateSequence("s; drop table x", nullptr, 1, 1, nullptr, o); },
       0x80310003},
      {"a column that is no identifier",
       [](IGXSequenceMgr* m, IGXSequence** o) { return m->CreateSequence("s", "a b", 1, 1, nullptr, o); }, 0x80310003},
      {"options that are not words",
       [](IGXSequenceMgr* m, IGXSequence** o) { return m->CreateSequence("s", nullptr, 1, 1, "); drop table x", o); },
       0x80310003},
      {"an unknown sequence", [](IGXSequenceMgr* m, IGXSequence** o) { return m->GetSequence("nosuch", nullptr, o); },
       0x80310003},
      {"a sequence with no number yet",
       [](IGXSequenceMgr* m, IGXSequence** o) { return m->GetSequence("fresh", nullptr, o); }, 0x80310003},
  };
  GXPtr<IGXSequence> fresh;
  ASSERT_EQ(mgr->CreateSequence("fresh", nullptr, 1, 1, nullptr, fresh.put()), GX_OK);
  const size_t sent = Sent().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Records(c.logged);
    EXPECT_EQ(c.run(mgr.get(), s.put()), 0x8024000Du);
    EXPECT_FALSE(s);
    EXPECT_EQ(Records(c.logged), before + 1) << AllRecords();
  }
  EXPECT_EQ(Sent().size(), sent + 2);  // only the two selections ran
  EXPECT_EQ(Query(conn.get(), "select count(*) from fresh"), "0|");
}

TEST_F(SybSequence, EightThreadsNeverShareANumber) {
  GXPtr<IGXSequence> created;
  ASSERT_EQ(mgr->CreateSequence("shared", nullptr, 1, 1, nullptr, created.put()), GX_OK);
  EXPECT_EQ(Next(created.get()), 1u);  // the others open the table by its first number
  constexpr int kThreads = 8, kEach = 1000;
  std::vector<std::vector<unsigned long>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      GXPtr<IGXDataConn> c = Connect();
      GXPtr<IGXSequenceMgr> m;
      GXPtr<IGXSequence> s;
      if (!c || c->QueryInterface(IID_IGXSequenceMgr, m.put_void()) != GX_OK ||
          m->GetSequence("shared", nullptr, s.put()) != GX_OK)
        return;
      for (int i = 0; i < kEach; ++i) {
        unsigned long n = 0;
        if (s->GetNext(&n) == GX_OK) got[t].push_back(n);
      }
    });
  for (std::thread& t : threads) t.join();
  std::set<unsigned long> all;
  size_t total = 0;
  for (const auto& g : got) {
    total += g.size();
    all.insert(g.begin(), g.end());
  }
  EXPECT_EQ(total, static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(all.size(), total);
  EXPECT_EQ(all.count(1), 0u);
}

TEST_F(SybSequence, ANumberInsideTheCallersTransaction) {
  GXPtr<IGXSequence> s;
  ASSERT_EQ(mgr->CreateSequence("inside", nullptr, 1, 1, nullptr, s.put()), GX_OK);
  EXPECT_EQ(Next(s.get()), 1u);
  ASSERT_EQ(Query(conn.get(), "create table work (v int)"), "");
  // The caller's own server transaction: the number goes with it and never
  // ends it; a failed draw rolls back only to its savepoint.
  ASSERT_EQ(Query(conn.get(), "begin tran"), "");
  ASSERT_EQ(Query(conn.get(), "insert into work values (1)"), "");
  EXPECT_EQ(Next(s.get()), 2u);
  gxct_fail_next("ct_fetch");  // the draw's read of the largest number
  unsigned long n = 0;
  EXPECT_EQ(s->GetNext(&n), 0x80240001u);
  EXPECT_EQ(Query(conn.get(), "select @@trancount"), "1|");
  EXPECT_EQ(Query(conn.get(), "select count(*) from work"), "1|");
  ASSERT_EQ(Query(conn.get(), "rollback tran"), "");
  EXPECT_EQ(Query(conn.get(), "select count(*) from work"), "0|");
  // The sequence goes on after the caller's rollback.
  EXPECT_EQ(Current(s.get()), 1u);
  EXPECT_EQ(Next(s.get()), 2u);
  EXPECT_EQ(Query(conn.get(), "select @@trancount"), "0|");
}

}  // namespace
}  // namespace sybtest

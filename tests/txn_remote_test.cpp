// A global transaction over two engine processes, each with the transaction
// manager and its own PostgreSQL database as resource manager: TxnCaller on
// engine 0 records a transfer in its database and calls TxnCallee on engine
// 1 by a remote request that carries the serialised transaction context;
// the commit runs over kind-10 messages between the kits. Each case ends
// with the rows in both databases or in neither, and nothing prepared.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engines_test_support.h"
#include "http_test_client.h"
#include "pg_databases.h"
#include "txn_engines_conf.h"

namespace gx::engines::test {
namespace {

odbctest::PgServer& g_pg = odbctest::PgServer::Get();  // started before the tests

constexpr char kTxnManagerId[] = "{6D2251D0-FA3F-11D1-B9A9-CEDEE459AA77}";
constexpr char kTxnResourcesId[] = "{5A3E0060-1111-2222-3344-556677889980}";
constexpr char kCallerId[] = "{5A3E0060-1111-2222-3344-556677889982}";
constexpr char kCalleeId[] = "{5A3E0060-1111-2222-3344-556677889983}";
constexpr char kAdminCallId[] = "{5A3E0060-1111-2222-3344-556677889988}";
constexpr long kBalance = 1000;
const char* const kDb[2] = {"rem_a", "rem_b"};

std::string MoreConf(const std::string& dir) {
  return TxnMoreConf(dir, {0, 1},
                     {{kCallerId, "TxnCaller"}, {kCalleeId, "TxnCallee"}, {kAdminCallId, "TxnAdminCall"}},
                     "txnmgr=event tmxa=event");
}

class TxnRemote : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_pg.Running());
    for (const char* name : kDb) {
      pgtest::Db("postgres").Run(std::string("DROP DATABASE IF EXISTS ") + name);
      pgtest::CreateDatabase(name);
      pgtest::Db db(name);
      db.Run("CREATE TABLE accounts (id int PRIMARY KEY, balance bigint NOT NULL)");
      db.Run("CREATE TABLE moves (id bigint PRIMARY KEY)");
      db.Run("INSERT INTO accounts VALUES (0, " + std::to_string(kBalance) + ")");
    }
    std::string why;
    m_engines = StartTxnEngines(kDb, {kTxnManagerId, kTxnResourcesId}, MoreConf(m_dir.Path()), &why);
    ASSERT_TRUE(m_engines) << why;
  }
  void TearDown() override {
    StopTxnEngines(m_engines.get());
    for (const char* name : kDb) pgtest::Db(name).RollbackPrepared();
  }

  // TxnCaller through engine 0's front door, with more fields.
  std::string Call(long id, const std::string& more = "") {
    TestHttpClient client(m_engines->Spec(0).httpPort);
    client.Send(HttpRequestText("GET", "/TxnCaller?id=" + std::to_string(id) + "&row=0&amount=5&host=" +
                                           std::to_string(0x7F000001u) + "&port=" +
                                           std::to_string(m_engines->Spec(1).port) + more));
    HttpResponse r = client.Read();
    return r.status == 200 ? r.body : "status " + std::to_string(r.status);
  }
  void Restart(size_t n) {
    m_engines->Process(n).WaitForExit();
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
      m_engines->Start(n);
      if (m_engines->Running(n)) return;
    }
    ADD_FAILURE() << "engine " << n << " did not start again\n" << m_engines->Dump();
  }
  // Where transfer `id` stands in database n: "moved" (its row and the
  // balance changed), "none" (neither), else what was found.
  static std::string Where(int n, long id) {
    pgtest::Db db(kDb[n]);
    const long moves = db.Number("SELECT count(*) FROM moves WHERE id = " + std::to_string(id));
    const long balance = db.Number("SELECT balance FROM accounts WHERE id = 0");
    const long moved = n == 0 ? kBalance - balance : balance - kBalance;
    if (moves == 1 && moved == 5) return "moved";
    if (moves == 0 && moved == 0) return "none";
    return std::to_string(moves) + " rows, " + std::to_string(moved) + " moved";
  }
  bool NothingPrepared() {
    return WaitFor([] { return pgtest::Db(kDb[0]).Prepared().empty() && pgtest::Db(kDb[1]).Prepared().empty(); },
                   kGenerousWait);
  }
  // An administration command to engine n's manager: "<result> <outerr>|<reply in hexadecimal>".
  std::string Admin(size_t n, int command, const std::string& hexArgs) {
    TestHttpClient client(m_engines->Spec(n).httpPort);
    client.Send(HttpRequestText("GET", "/TxnAdminCall?cmd=" + std::to_string(command) + "&args=" + hexArgs));
    HttpResponse r = client.Read();
    return r.status == 200 ? r.body : "status " + std::to_string(r.status);
  }
  std::string Trace(size_t n) { return ReadFile(m_dir.Path() + "/root/ENG" + std::to_string(n) + "/trace.out"); }

  TempDir m_dir;
  std::unique_ptr<EngineSet> m_engines;
};

TEST_F(TxnRemote, BothRowsCommitOverKind10) {
  EXPECT_EQ(Call(1), "committed") << m_engines->Dump() << Trace(0) << Trace(1);
  EXPECT_EQ(Where(0, 1), "moved");
  EXPECT_EQ(Where(1, 1), "moved");
  EXPECT_TRUE(NothingPrepared());
}

TEST_F(TxnRemote, AFailingCalleeRollsBothBack) {
  EXPECT_EQ(Call(2, "&fail=1"), "failed 2") << m_engines->Dump();
  EXPECT_EQ(Where(0, 2), "none");
  EXPECT_EQ(Where(1, 2), "none");
  EXPECT_TRUE(NothingPrepared());
}

TEST_F(TxnRemote, ACalleeKilledAfterItsPrepareCommitsOnceRestarted) {
  auto result = std::async(std::launch::async, [&] { return Call(3, "&calleeCrash=after_prepared_record"); });
  Restart(1);  // once the crash point killed it
  EXPECT_EQ(result.get(), "committed") << m_engines->Dump();
  EXPECT_TRUE(NothingPrepared()) << m_engines->Dump();
  EXPECT_EQ(Where(0, 3), "moved");
  EXPECT_EQ(Where(1, 3), "moved");
}

TEST_F(TxnRemote, ACallerKilledAfterItsDecisionSendsCommitAgainOnceRestarted) {
  EXPECT_NE(Call(4, "&crash=after_decision"), "committed");
  // The callee waits in doubt, its branch prepared, asking the caller.
  EXPECT_EQ(pgtest::Db(kDb[1]).Prepared().size(), 1u);
  EXPECT_TRUE(WaitFor([&] { return Trace(1).find("QUERY again") != std::string::npos; }, kGenerousWait))
      << Trace(1);
  EXPECT_EQ(pgtest::Db(kDb[1]).Prepared().size(), 1u) << "no decision of its own";
  Restart(0);
  EXPECT_TRUE(NothingPrepared()) << m_engines->Dump();
  EXPECT_EQ(Where(0, 4), "moved");
  EXPECT_EQ(Where(1, 4), "moved");
}

// The callee's branch left in doubt (the caller killed after its decision),
// as the administration sees it: listed as prepared; AbortTran and
// ForceTransaction refused with the kit's status (its outcome is the
// caller's to give), the branch kept; the caller, restarted, commits both.
TEST_F(TxnRemote, AnInDoubtBranchIsListedAndKeptByTheAdministration) {
  EXPECT_NE(Call(5, "&crash=after_decision"), "committed");
  ASSERT_EQ(pgtest::Db(kDb[1]).Prepared().size(), 1u);
  const std::string listed = Admin(1, 700, "000000");  // three empty filters
  const size_t bar = listed.find('|');
  ASSERT_EQ(listed.substr(0, bar), "0 ") << listed;
  // Count (2 bytes), one transaction (4), its id (4), "prepared" and its NUL.
  ASSERT_GE(listed.size(), bar + 1 + 2 * (2 + 4 + 4 + 9)) << listed;
  EXPECT_EQ(listed.substr(bar + 1 + 4, 8), "00000001") << listed;
  const std::string tid = listed.substr(bar + 1 + 12, 8);
  EXPECT_EQ(listed.substr(bar + 1 + 20, 18), "707265706172656400") << "prepared: " << listed;
  for (const std::string& refused : {Admin(1, 510, tid), Admin(1, 660, tid + "0000" + "0003")}) {
    const std::string head = refused.substr(0, refused.find('|'));
    EXPECT_EQ(head.substr(0, 2), "0 ") << refused;
    EXPECT_GT(head.size(), 2u) << "the kit's status under outerr: " << refused;
  }
  EXPECT_EQ(pgtest::Db(kDb[1]).Prepared().size(), 1u) << "the branch kept";
  Restart(0);
  EXPECT_TRUE(NothingPrepared()) << m_engines->Dump();
  EXPECT_EQ(Where(0, 5), "moved");
  EXPECT_EQ(Where(1, 5), "moved");
}

}  // namespace
}  // namespace gx::engines::test

// Global transactions in an engine process: the protocol and request
// managers, the transaction manager and the test library's module, which
// registers two PostgreSQL databases as resource managers. Eight loops of
// the TxnTransfer AppLogic, through the engine's front door, move amounts
// from one database to the other while the engine is killed (SIGKILL) at
// ten random moments and started again each time. At the end nothing stays
// prepared, the sum over both databases is unchanged, and every transfer id
// is in both databases or in neither.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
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
constexpr char kTxnTransferId[] = "{5A3E0060-1111-2222-3344-556677889981}";
constexpr int kLoops = 8, kKills = 10;
constexpr long kBalance = 100000;

// The manager's settings for engine 0 of the test instance, its storage
// below `dir`, and the AppLogic's class.
std::string MoreConf(const std::string& dir) {
  return TxnMoreConf(dir, {0}, {{kTxnTransferId, "TxnTransfer"}}, "txnmgr=event");
}

class TxnEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_pg.Running());
    for (const char* name : {"eng_a", "eng_b"}) {
      pgtest::Db("postgres").Run(std::string("DROP DATABASE IF EXISTS ") + name);
      pgtest::CreateDatabase(name);
      pgtest::Db db(name);
      db.Run("CREATE TABLE accounts (id int PRIMARY KEY, balance bigint NOT NULL)");
      db.Run("CREATE TABLE moves (id bigint PRIMARY KEY)");
      db.Run("INSERT INTO accounts SELECT g, " + std::to_string(kBalance) + " FROM generate_series(0, " +
             std::to_string(kLoops - 1) + ") g");
    }
  }
  std::unique_ptr<EngineSet> MakeEngines() {
    std::vector<std::string> modules = RemoteModules();
    modules.push_back(kTxnManagerId);
    modules.push_back(kTxnResourcesId);
    EngineSpec spec{0, FreePort(), FreePort(), modules};
    spec.environment = {"GX_TXN_TEST_DB_A=" + pgtest::ConnInfo("eng_a"), "GX_TXN_TEST_DB_B=" + pgtest::ConnInfo("eng_b")};
    return std::make_unique<EngineSet>(std::vector<EngineSpec>{spec}, EngineSet::RandomKey(), MoreConf(m_dir.Path()));
  }
  bool Start() {
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
      m_engines = MakeEngines();
      m_engines->Start(0);
      if (m_engines->Running(0)) return true;
    }
    return false;
  }
  std::string Transfer(long id, int row, long amount) {
    TestHttpClient client(m_engines->Spec(0).httpPort);
    client.Send(HttpRequestText("GET", "/TxnTransfer?id=" + std::to_string(id) + "&row=" + std::to_string(row) +
                                           "&amount=" + std::to_string(amount)));
    HttpResponse r = client.Read();
    return r.status == 200 ? r.body : "status " + std::to_string(r.status);
  }

  TempDir m_dir;
  std::unique_ptr<EngineSet> m_engines;
};

TEST_F(TxnEngines, TransfersSurviveAnEngineKilledAtRandomMoments) {
  ASSERT_TRUE(Start()) << m_engines->Dump();
  ASSERT_EQ(Transfer(1, 0, 5), "committed") << m_engines->Dump();
  std::mt19937 random(std::random_device{}());
  std::atomic<long> committed{1};
  for (int kill = 0; kill < kKills; ++kill) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> loops;
    for (int t = 0; t < kLoops; ++t)
      loops.emplace_back([&, t] {
        for (long n = 0; !stop; ++n)
          if (Transfer(1000000L * (kill + 1) + 10000L * t + n, t, 1 + n % 7) == "committed") ++committed;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 1500)(random)));
    m_engines->Kill(0);
    stop = true;
    for (std::thread& l : loops) l.join();
    ASSERT_TRUE(Start()) << "restart " << kill << "\n" << m_engines->Dump();
  }
  // The last start has replayed the decisions it found; the branches that
  // were prepared without one are rolled back.
  pgtest::Db a("eng_a"), b("eng_b");
  EXPECT_TRUE(WaitFor([&] { return a.Prepared().empty() && b.Prepared().empty(); }, kGenerousWait))
      << a.Prepared().size() << " and " << b.Prepared().size() << " left prepared";
  EXPECT_EQ(a.Number("SELECT sum(balance) FROM accounts") + b.Number("SELECT sum(balance) FROM accounts"),
            2 * kLoops * kBalance);
  EXPECT_EQ(a.Number("SELECT count(*) FROM moves"), b.Number("SELECT count(*) FROM moves"));
  // Each transfer is in both or in neither.
  EXPECT_EQ(a.Value("SELECT string_agg(id::text, ',' ORDER BY id) FROM moves"),
            b.Value("SELECT string_agg(id::text, ',' ORDER BY id) FROM moves"));
  EXPECT_GE(a.Number("SELECT count(*) FROM moves"), committed.load()) << "a committed transfer was lost";
  // The money moved is what the recorded transfers moved (transfer n of a
  // loop moves 1 + n % 7, the first one 5).
  EXPECT_EQ(kLoops * kBalance - a.Number("SELECT sum(balance) FROM accounts"),
            a.Number("SELECT sum(CASE WHEN id = 1 THEN 5 ELSE 1 + (id % 10000) % 7 END) FROM moves"));
  EXPECT_EQ(Transfer(2, 0, 5), "committed") << m_engines->Dump();
  m_engines->Kill(0);
  a.RollbackPrepared();
  b.RollbackPrepared();
}

}  // namespace
}  // namespace gx::engines::test

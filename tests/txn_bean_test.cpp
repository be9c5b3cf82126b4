// Bean calls between two engine processes, each with the transaction
// manager, the test bean container and its own PostgreSQL database: the
// manager's interceptors, registered on the container at the manager's
// Init, carry BeanCaller's transaction on engine 0 to bean B on engine 1
// and its outcome back. Each row gives B's method, whether the caller runs
// in a transaction and how it ends it, what the caller saw, and whether the
// call's row stands in each database; nothing stays prepared.
#include <gtest/gtest.h>

#include "engines_test_support.h"
#include "http_test_client.h"
#include "pg_databases.h"
#include "txn_engines_conf.h"

namespace gx::engines::test {
namespace {

odbctest::PgServer& g_pg = odbctest::PgServer::Get();  // started before the tests

constexpr char kTxnManagerId[] = "{6D2251D0-FA3F-11D1-B9A9-CEDEE459AA77}";
constexpr char kTxnResourcesId[] = "{5A3E0060-1111-2222-3344-556677889980}";
constexpr char kBeanCallerId[] = "{5A3E0060-1111-2222-3344-556677889987}";
constexpr char kContainerId[] = "{5A3E0060-1111-2222-3344-5566778899A1}";
constexpr char kBeanServeId[] = "{5A3E0060-1111-2222-3344-5566778899A2}";
const char* const kDb[2] = {"bean_a", "bean_b"};

std::string MoreConf(const std::string& dir) {
  return TxnMoreConf(dir, {0, 1},
                     {{kBeanCallerId, "BeanCaller"}, {kBeanServeId, "BeanServe", "libgxtest_beans.so"}},
                     "txnmgr=event tmxa=event");
}

class TxnBeans : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_pg.Running());
    for (const char* name : kDb) {
      pgtest::Db("postgres").Run(std::string("DROP DATABASE IF EXISTS ") + name);
      pgtest::CreateDatabase(name);
      pgtest::Db(name).Run("CREATE TABLE moves (id bigint PRIMARY KEY)");
    }
    // The container before the manager, whose Init registers the
    // interceptors on it; the databases after.
    std::string why;
    m_engines = StartTxnEngines(kDb, {kContainerId, kTxnManagerId, kTxnResourcesId}, MoreConf(m_dir.Path()), &why);
    ASSERT_TRUE(m_engines) << why;
  }
  void TearDown() override {
    StopTxnEngines(m_engines.get());
    for (const char* name : kDb) pgtest::Db(name).RollbackPrepared();
  }

  // BeanCaller through engine 0's front door.
  std::string Call(long id, const std::string& method, const std::string& more) {
    TestHttpClient client(m_engines->Spec(0).httpPort);
    client.Send(HttpRequestText("GET", "/BeanCaller?id=" + std::to_string(id) + "&method=" + method + "&host=" +
                                           std::to_string(0x7F000001u) + "&port=" +
                                           std::to_string(m_engines->Spec(1).port) + more));
    HttpResponse r = client.Read();
    return r.status == 200 ? r.body : "status " + std::to_string(r.status);
  }
  static bool Stands(int n, long id) {
    return pgtest::Db(kDb[n]).Number("SELECT count(*) FROM moves WHERE id = " + std::to_string(id)) == 1;
  }
  std::string Trace(size_t n) { return ReadFile(m_dir.Path() + "/root/ENG" + std::to_string(n) + "/trace.out"); }

  TempDir m_dir;
  std::unique_ptr<EngineSet> m_engines;
};

TEST_F(TxnBeans, TheCallersTransactionReachesTheBeanOnTheOtherEngine) {
  struct Row {
    const char* name;
    const char* method;
    const char* more;
    const char* seen;  // "<status> <error> <how the caller's transaction ended>"
    bool caller, bean;  // the row stands in engine 0's database, in engine 1's
  } rows[] = {
      {"required, committed", "required", "&txn=1", "0 0 committed", true, true},
      {"required, rolled back by the caller", "required", "&txn=1&end=rollback", "0 0 rolledback", false, false},
      {"failing with 31", "failing", "&txn=1", "2 27 failed", false, false},
      {"requires-new, the caller rolls back", "requiresNew", "&txn=1&end=rollback", "0 0 rolledback", false, true},
      {"mandatory outside a transaction", "mandatory", "", "2 29 none", false, false},
  };
  long id = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ++id;
    EXPECT_EQ(Call(id, row.method, row.more), row.seen) << m_engines->Dump() << Trace(0) << Trace(1);
    EXPECT_EQ(Stands(0, id), row.caller);
    EXPECT_EQ(Stands(1, id), row.bean);
  }
  EXPECT_TRUE(WaitFor([] { return pgtest::Db(kDb[0]).Prepared().empty() && pgtest::Db(kDb[1]).Prepared().empty(); },
                      kGenerousWait));
}

}  // namespace
}  // namespace gx::engines::test

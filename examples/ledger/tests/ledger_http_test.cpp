// The Ledger application end to end: one gxengine on ledger/gx.conf, its
// data source "ledger" a database of the tests' PostgreSQL server loaded
// from data/ledger.sql (as scripts/ledger loads it), reached through
// unixODBC, the PostgreSQL ODBC driver and the JDBC-style driver; talked to
// over HTTP on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "http_test_client.h"
#include "pg_server.h"

namespace {

using namespace gx::engine::test;

odbctest::PgServer& server = odbctest::PgServer::Get();

bool Has(const std::string& body, const std::string& text) { return body.find(text) != std::string::npos; }

// "name=balance" of each account row, in order.
std::vector<std::string> Balances(const std::string& body) {
  std::vector<std::string> rows;
  const std::regex row("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back((*it)[1].str() + "=" + (*it)[2].str());
  return rows;
}

class LedgerApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Running());
    ASSERT_EQ(server.Psql(ReadFile(std::string(GX_EXAMPLE_DIR) + "/data/ledger.sql")), 0);
    std::ofstream(m_dir.File("odbcinst.ini")) << "[PostgreSQL]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n";
    std::ofstream(m_dir.File("odbc.ini")) << "[ledger]\nDriver = PostgreSQL\nServername = 127.0.0.1\nPort = "
                                          << server.Port()
                                          << "\nDatabase = postgres\nUsername = gxtest\nUseDeclareFetch = 1\n"
                                             "Fetch = 1\n";
    // The application's gx.conf with the test's ports and log file.
    std::istringstream in(ReadFile(std::string(GX_EXAMPLE_DIR) + "/ledger/gx.conf"));
    std::ofstream conf(m_dir.File("gx.conf"));
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line.front() == '[') section = line;
      if (section.find("\\HTTP]") != std::string::npos && line.rfind("Port ", 0) == 0) line = "Port = 0";
      if (section.find("\\ENG\\0]") != std::string::npos && line.rfind("Port ", 0) == 0)
        line = "Port = " + std::to_string(FreePort());
      if (section.find("\\ENGINE]") != std::string::npos && line.rfind("LogFile ", 0) == 0)
        line = "LogFile = \"" + Log() + "\"";
      conf << line << "\n";
    }
    conf.close();
    const std::string dir = m_dir.File("engine0");
    std::filesystem::create_directories(dir);
    m_engine.Start(dir,
                   {"GX_CONF=" + m_dir.File("gx.conf"), "ODBCSYSINI=" + m_dir.Path(),
                    "ODBCINI=" + m_dir.File("odbc.ini"), std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                   "gxengine", {"-cset", "CCS0", "-eng", "0"});
    bool up = false;
    WaitFor(
        [&] {
          const std::vector<std::string> log = Lines(ReadFile(Log()));
          up = LineWith(log, {"0x8040000F"}) >= 0 && LineWith(log, {"0x80400014"}) >= 0;
          return !m_engine.Running() || up;
        },
        kGenerousWait);
    ASSERT_TRUE(up && m_engine.Running()) << Dump();
    const std::vector<std::string> log = Lines(ReadFile(Log()));
    const std::string& listening = log[LineWith(log, {"0x80400014", " port "})];
    m_port = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
  }

  std::string Log() const { return m_dir.File("engine0.log"); }
  std::string Dump() { return "console:\n" + m_engine.Console() + "\nlog:\n" + ReadFile(Log()); }
  HttpResponse Get(const std::string& target) {
    TestHttpClient client(m_port);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  }

  TempDir m_dir;
  EngineProcess m_engine;
  uint16_t m_port = 0;
};

TEST_F(LedgerApplicationTest, AccountsTransfersAndMetadata) {
  HttpResponse page = Get("/Ledger");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  const std::vector<std::string> start = {"Alice=100.00", "Bob=50.00", "O&#39;Brien=75.00"};
  EXPECT_EQ(Balances(page.body), start) << page.body;
  EXPECT_TRUE(Has(page.body, "<p class=\"count\">3 accounts</p>")) << page.body;
  EXPECT_TRUE(Has(page.body, "<p class=\"product\">PostgreSQL ")) << page.body;
  EXPECT_TRUE(Has(page.body, "<li class=\"table\">accounts</li>")) << page.body;
  EXPECT_TRUE(Has(page.body, "<li class=\"column\">name varchar(30)</li>")) << page.body;
  EXPECT_TRUE(Has(page.body, "<li class=\"column\">balance numeric(12)</li>")) << page.body;

  // A transfer, committed; O'Brien is an account like any other.
  page = Get("/Ledger?from=Alice&to=O%27Brien&amount=25");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  EXPECT_TRUE(Has(page.body, "Moved 25.00 from Alice to O&#39;Brien")) << page.body;
  EXPECT_EQ(Balances(page.body), (std::vector<std::string>{"Alice=75.00", "Bob=50.00", "O&#39;Brien=100.00"}));

  // More than Bob has: the check fails, the transaction is rolled back.
  page = Get("/Ledger?from=Bob&to=Alice&amount=80");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  EXPECT_TRUE(Has(page.body, "Rolled back: 23514")) << page.body;
  EXPECT_EQ(Balances(page.body), (std::vector<std::string>{"Alice=75.00", "Bob=50.00", "O&#39;Brien=100.00"}));

  // A hostile name is a value: it matches no account and changes nothing.
  page = Get("/Ledger?from=Alice&to=x%27%20OR%20%271%27%3D%271&amount=5");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  EXPECT_TRUE(Has(page.body, "Rolled back: no account named x&#39; OR &#39;1&#39;=&#39;1")) << page.body;
  EXPECT_EQ(Balances(page.body), (std::vector<std::string>{"Alice=75.00", "Bob=50.00", "O&#39;Brien=100.00"}));
  page = Get("/Ledger?from=Alice&to=Bob&amount=-5");
  EXPECT_TRUE(Has(page.body, "The amount must be a number above 0")) << page.body;
}

}  // namespace

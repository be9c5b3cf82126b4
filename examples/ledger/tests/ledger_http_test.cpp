// The Ledger application end to end: one gxengine on ledger/gx.conf, its
// data source "ledger" a database of the tests' PostgreSQL server loaded
// from data/ledger.sql (as scripts/ledger loads it), reached through
// unixODBC, the PostgreSQL ODBC driver and the JDBC-style driver; talked to
// over HTTP on loopback: transfers one at a time and 24 clients at once,
// hostile account names and malformed amounts.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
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

  // A field over 100 bytes is refused as the client's fault, before the
  // database is asked; 100 bytes are a field like any other.
  const std::string over(101, 'a'), most(100, 'a');
  for (const std::string& target : {"/Ledger?from=" + over + "&to=Bob&amount=1", "/Ledger?from=Alice&to=" + over +
                                    "&amount=1", "/Ledger?from=Alice&to=Bob&amount=" + over}) {
    SCOPED_TRACE(target.substr(0, 30));
    page = Get(target);
    EXPECT_EQ(page.status, 400) << page.body;
    EXPECT_TRUE(Has(page.body, "Ledger: a form field has at most 100 bytes (0x80240006)")) << page.body;
  }
  page = Get("/Ledger?from=" + most + "&to=Bob&amount=1");
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_TRUE(Has(page.body, "Rolled back: no account named " + most)) << page.body;
  EXPECT_EQ(Balances(page.body), (std::vector<std::string>{"Alice=75.00", "Bob=50.00", "O&#39;Brien=100.00"}));
}

// Balances read as cents, so that a sum is exact.
long long Cents(const std::string& balance) {
  const size_t dot = balance.find('.');
  return std::stoll(balance.substr(0, dot)) * 100 + std::stoll(balance.substr(dot + 1));
}

long long TotalCents(const std::string& body) {
  long long total = 0;
  for (const std::string& row : Balances(body)) total += Cents(row.substr(row.rfind('=') + 1));
  return total;
}

// Transfers between the same accounts in both directions at once: each
// locks both rows in one order, so none is rolled back as a deadlock, and
// money is neither made nor lost.
TEST_F(LedgerApplicationTest, ConcurrentTransfersNeverDeadlockAndKeepTheTotal) {
  ASSERT_EQ(server.Psql("UPDATE accounts SET balance = 100000"), 0);
  HttpResponse page = Get("/Ledger");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  const long long before = TotalCents(page.body);
  ASSERT_EQ(before, 30000000);
  constexpr int kClients = 24, kTransfers = 25;
  const char* accounts[] = {"Alice", "Bob", "O%27Brien"};
  std::atomic<int> moved{0}, deadlocks{0}, other{0};
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client)
    clients.emplace_back([&, client] {
      for (int k = 0; k < kTransfers; ++k) {
        // Half the clients go one way round the accounts, half the other.
        const int from = (client + k) % 3, to = (from + 1 + client % 2) % 3;
        const HttpResponse r = Get(std::string("/Ledger?from=") + accounts[from] + "&to=" + accounts[to] +
                                   "&amount=1.25");
        if (r.status == 200 && Has(r.body, "Moved 1.25 from")) {
          ++moved;
        } else if (Has(r.body, "40P01")) {
          ++deadlocks;
        } else {
          ++other;
          if (failures[client].empty()) failures[client] = std::to_string(r.status) + " " + r.body;
        }
      }
    });
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(deadlocks.load(), 0);
  EXPECT_EQ(other.load(), 0);
  for (const std::string& failure : failures)
    if (!failure.empty()) ADD_FAILURE() << failure;
  EXPECT_EQ(moved.load(), kClients * kTransfers);
  page = Get("/Ledger");
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(TotalCents(page.body), before) << page.body;
}

// What a database copy holds is shown as text, and an amount is digits with
// at most one '.' and two decimals: any other form is the page's error and
// moves nothing.
TEST_F(LedgerApplicationTest, HostileNamesAreTextAndOnlyPlainAmountsMove) {
  ASSERT_EQ(server.Psql("INSERT INTO accounts VALUES ('<script>alert(1)</script>', 10), "
                        "('<img src=x onerror=alert(2)>', 10)"),
            0);
  HttpResponse page = Get("/Ledger");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  EXPECT_TRUE(Has(page.body, "<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>")) << page.body;
  EXPECT_TRUE(Has(page.body, "<td>&lt;img src=x onerror=alert(2)&gt;</td>")) << page.body;
  EXPECT_FALSE(Has(page.body, "<script>")) << page.body;
  EXPECT_FALSE(Has(page.body, "<img")) << page.body;
  page = Get("/Ledger?from=%3Cscript%3Ealert(1)%3C%2Fscript%3E&to=Bob&amount=2");
  EXPECT_TRUE(Has(page.body, "Moved 2.00 from &lt;script&gt;alert(1)&lt;/script&gt; to Bob")) << page.body;
  EXPECT_FALSE(Has(page.body, "<script>")) << page.body;
  const std::vector<std::string> balances = Balances(page.body);

  const struct {
    const char* amount;  // URL-encoded
    bool moves;
  } cases[] = {
      {"0x10", false}, {"%2010", false}, {"10%20", false}, {"%0910", false}, {"1e2", false}, {"+5", false},
      {"-5", false},   {"1.234", false}, {"1..2", false},  {".", false},     {"0", false},   {"0.00", false},
      {"inf", false},  {"nan", false},   {"1000000000.01", false},             {"5.", true},   {".5", true},
      {"0.01", true},  {"12.30", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    page = Get(std::string("/Ledger?from=Alice&to=Bob&amount=") + c.amount);
    ASSERT_EQ(page.status, 200) << page.body;
    EXPECT_EQ(Has(page.body, "The amount must be"), !c.moves) << page.body;
    EXPECT_EQ(Has(page.body, "Moved "), c.moves) << page.body;
    if (!c.moves) {
      EXPECT_EQ(Balances(page.body), balances);
    }
  }
}

}  // namespace

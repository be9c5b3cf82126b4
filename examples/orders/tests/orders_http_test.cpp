// The sample application's two engines end to end: engine 1 (ID 3000, no
// HTTP) and engine 0 (the front door, with the unit binder) on the example's
// gx.conf, over three databases made from data/orders.sql, one reached
// through unixODBC and the SQLite ODBC driver (Orders), one through the
// Oracle driver and libgxoci (OrdersOracle), one through the Sybase driver
// and libgxct (OrdersSybase), and each of them again through the JDBC-style
// family's driver of the same kind (Orders2?dsn=...); talked to over HTTP on
// loopback. A copy of the databases with markup in its names shows it as
// text on every page.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "example_conf.h"
#include "example_engines.h"
#include "http_test_client.h"

namespace {

using namespace gx::engine::test;

bool Has(const std::string& body, const std::string& text) { return body.find(text) != std::string::npos; }

// The customers a page lists, in order.
std::vector<std::string> Customers(const std::string& body) {
  std::vector<std::string> names;
  for (size_t at = body.find("<h2>"); at != std::string::npos; at = body.find("<h2>", at + 4))
    names.push_back(body.substr(at + 4, body.find(" (", at) - at - 4));
  return names;
}

// The part of a page from a customer's heading to the next one.
std::string Section(const std::string& body, const std::string& customer) {
  const size_t at = body.find("<h2>" + customer + " (");
  if (at == std::string::npos) return "";
  return body.substr(at, body.find("<h2>", at + 4) - at);
}

// A page without its "Data access:" line, the one line in which the two
// families' pages differ.
std::string WithoutOrigin(const std::string& body) {
  const size_t at = body.find("<p>Data access: ");
  if (at == std::string::npos) return body;
  return body.substr(0, at) + body.substr(body.find('\n', at) + 1);
}

// The classic page and the JDBC-style page of one data source.
struct SourcePages {
  const char* classic;   // the classic page's path
  const char* source;    // its data source, Orders2's "dsn"
  const char* classicOrigin, *jdbcOrigin;  // the "Data access:" lines' texts
};
const SourcePages kSourcePages[] = {
    {"/Orders", "demo", "classic, driver ODBC", "JDBC-style, driver ODBC"},
    {"/OrdersOracle", "demo_oci", "classic, driver ORACLE_OCI", "JDBC-style, driver ORACLE_OCI"},
    {"/OrdersSybase", "demo_ct", "classic, driver SYBASE_CTLIB", "JDBC-style, driver SYBASE_CTLIB"},
};

// The JDBC-style Sybase driver answers its statements with "not supported"
// (0x80240004) until they are built: its page is then left out of the
// comparisons, and the test says so.
bool StatementsMissing(const HttpResponse& page, const char* source) {
  return page.status == 500 && std::string(source) == "demo_ct" &&
         Has(page.body, "&quot;demo_ct&quot; failed (0x80240004)");
}
constexpr char kNoSybaseStatements[] =
    "the JDBC-style Sybase driver (libsybasejdbc) cannot run statements yet: Orders2?dsn=demo_ct not compared";

class OrdersApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database and the data source "demo", as scripts/demo makes them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.File("orders.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, Data().c_str(), nullptr,
                                nullptr, &error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
    std::ofstream(m_dir.File("odbcinst.ini"))
        << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(m_dir.File("odbc.ini"))
        << "[demo]\nDriver = SQLite3\nDatabase = " << m_dir.File("orders.db") << "\nNoCreat = 1\n";
    // The Oracle driver's copy, its alias and the demo's login, as
    // scripts/demo makes them (the password on the tool's standard input).
    std::filesystem::create_directories(m_dir.File("oci"));
    ASSERT_EQ(sqlite3_open(m_dir.File("oci/orders.db").c_str(), &db), SQLITE_OK);
    const int ociRc = sqlite3_exec(db, Data().c_str(), nullptr,
                                   nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(ociRc, SQLITE_OK);
    const std::string addUser = std::string("echo demo | ") + GX_ENGINE_BIN_DIR + "/gxoci-user '" +
                                m_dir.File("oci/orders.db") + "' demo";
    ASSERT_EQ(std::system(addUser.c_str()), 0) << addUser;
    std::ofstream(m_dir.File("oci/aliases.conf")) << "orders = orders.db\n";
    // The Sybase driver's server directory, its login and the file naming
    // the server "demo".
    std::filesystem::create_directories(m_dir.File("ct"));
    ASSERT_EQ(sqlite3_open(m_dir.File("ct/orders.db").c_str(), &db), SQLITE_OK);
    const int ctRc = sqlite3_exec(db, Data().c_str(), nullptr,
                                  nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(ctRc, SQLITE_OK);
    const std::string addLogin = std::string("echo demo | ") + GX_ENGINE_BIN_DIR + "/gxct-login '" +
                                 m_dir.File("ct") + "' demo - orders";
    ASSERT_EQ(std::system(addLogin.c_str()), 0) << addLogin;
    std::ofstream(m_dir.File("ct/servers.conf")) << "demo = " << m_dir.File("ct") << "\ndefault = demo\n";

    gx::example::test::ExampleSettings settings{m_dir.File("engine0.log"), m_dir.File("engine1.log"), FreePort(),
                                                FreePort()};
    if (WithJavaEngine()) {
      settings.logOfEngine2 = Log2();
      settings.portOfEngine2 = FreePort();
    }
    std::ofstream(m_dir.File("gx.conf")) << gx::example::test::ExampleConf(settings);
    if (WithJavaEngine()) {
      StartEngine(m_engine2, "2");
      ASSERT_TRUE(Up(m_engine2, Log2(), "0x80400020")) << Dump();
    }
    StartEngine(m_engine1, "1");
    ASSERT_TRUE(Up(m_engine1, Log1(), "0x80400020")) << Dump();
    StartEngine(m_engine0, "0");
    ASSERT_TRUE(Up(m_engine0, Log0(), "0x80400014")) << Dump();
    const std::vector<std::string> log = Lines(ReadFile(Log0()));
    const std::string& listening = log[LineWith(log, {"0x80400014", " port "})];
    m_port = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
  }

  // What each of the three databases is made from.
  std::string Data() const { return ReadFile(std::string(GX_EXAMPLE_DIR) + "/data/orders.sql") + MoreData(); }
  virtual std::string MoreData() const { return ""; }
  // A test that asks the Java page (OrdersJava) too runs the Java engine
  // (engine 2, ID 1000) beside the other two.
  virtual bool WithJavaEngine() const { return false; }

  void StartEngine(EngineProcess& engine, const std::string& number) {
    const std::string dir = m_dir.File("engine" + number);
    std::filesystem::create_directories(dir);
    engine.Start(dir,
                 {"GX_CONF=" + m_dir.File("gx.conf"), "ODBCSYSINI=" + m_dir.Path(), "ODBCINI=" + m_dir.File("odbc.ini"),
                  "GXOCI_CONFIG=" + m_dir.File("oci/aliases.conf"), "GXCT_CONFIG=" + m_dir.File("ct/servers.conf"),
                  std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                 "gxengine", {"-cset", "CCS0", "-eng", number});
  }
  // True once the engine runs and its log holds the record.
  static bool Up(EngineProcess& engine, const std::string& logFile, const char* record) {
    return gx::example::test::ExampleEngineUp(engine, logFile, record);
  }


  std::string Log0() const { return m_dir.File("engine0.log"); }
  std::string Log1() const { return m_dir.File("engine1.log"); }
  std::string Log2() const { return m_dir.File("engine2.log"); }
  std::string Dump() {
    return "engine 0 console:\n" + m_engine0.Console() + "\nlog:\n" + ReadFile(Log0()) + "\nengine 1 console:\n" +
           m_engine1.Console() + "\nlog:\n" + ReadFile(Log1()) +
           (WithJavaEngine() ? "\nengine 2 console:\n" + m_engine2.Console() + "\nlog:\n" + ReadFile(Log2()) : "");
  }

  HttpResponse Get(const std::string& target) {
    TestHttpClient client(m_port);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  }

  TempDir m_dir;
  EngineProcess m_engine2, m_engine1, m_engine0;
  uint16_t m_port = 0;
};

TEST_F(OrdersApplicationTest, ListsEveryCustomerWithTheirOrdersRenderedOnEngineOne) {
  HttpResponse page = Get("/Orders");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  EXPECT_EQ(page.Header("content-type").rfind("text/html", 0), 0u) << page.Header("content-type");
  EXPECT_EQ(Customers(page.body),
            (std::vector<std::string>{"Ann Baker", "Bob Carter", "Dora Evans", "O&#39;Brien"}))
      << page.body;
  // Each customer's orders in that customer's tile, and only there.
  struct Expected {
    const char* customer;
    std::vector<const char*> orders, notThere;
  };
  const Expected expected[] = {
      {"Ann Baker", {"<li>#101: 2 &times; tea</li>", "<li>#102: 6 &times; cups</li>"}, {"teapot", "jam"}},
      {"Bob Carter", {"<li>#103: 1 &times; teapot</li>"}, {"tea<", "bread"}},
      {"Dora Evans", {}, {"<li>"}},
      {"O&#39;Brien", {"#104: 3 &times; jam", "#105: 1 &times; bread", "#106: 2 &times; butter"}, {"cups"}},
  };
  for (const Expected& e : expected) {
    const std::string section = Section(page.body, e.customer);
    for (const char* text : e.orders) EXPECT_TRUE(Has(section, text)) << e.customer << ": " << text << "\n" << section;
    for (const char* text : e.notThere)
      EXPECT_FALSE(Has(section, text)) << e.customer << ": " << text << "\n" << section;
  }
  EXPECT_TRUE(Has(page.body, "Customer: all")) << page.body;
  EXPECT_TRUE(Has(page.body, "Rendered by engine 1 (ID 3000).")) << page.body;
  EXPECT_FALSE(Has(page.body, "<gx")) << page.body;

  // An empty name lists the same; Hello runs on engine 0 beside it.
  for (const char* target : {"/Orders", "/Orders?customer="}) {
    HttpResponse repeat = Get(target);
    ASSERT_EQ(repeat.status, 200) << target << "\n" << repeat.body;
    EXPECT_EQ(repeat.body, page.body) << target;
  }
  HttpResponse hello = Get("/Hello?name=Ann&rows=1");
  EXPECT_EQ(hello.status, 200) << hello.body;
  EXPECT_TRUE(Has(hello.body, "Hello, Ann!")) << hello.body;
}

TEST_F(OrdersApplicationTest, TheCustomerFieldFiltersAsAPlainValue) {
  struct Case {
    const char* query;  // the form field, URL-encoded
    std::vector<std::string> customers;
    const char* filter;  // the page's "Customer:" cell
  };
  const Case cases[] = {
      {"customer=O%27Brien", {"O&#39;Brien"}, "O&#39;Brien"},
      {"customer=Bob+Carter", {"Bob Carter"}, "Bob Carter"},
      {"customer=", {"Ann Baker", "Bob Carter", "Dora Evans", "O&#39;Brien"}, "all"},
      {"customer=x%27+OR+%271%27%3D%271", {}, "x&#39; OR &#39;1&#39;=&#39;1"},
      {"customer=%27+OR+1%3D1+--", {}, "&#39; OR 1=1 --"},
      {"customer=Ann+Baker%27%3B+DROP+TABLE+orders%3B+--", {}, "DROP TABLE orders"},
      {"customer=%3Cscript%3E", {}, "&lt;script&gt;"},
      {"customer=ann+baker", {}, "ann baker"},
  };
  for (const Case& c : cases) {
    HttpResponse page = Get(std::string("/Orders?") + c.query);
    ASSERT_EQ(page.status, 200) << c.query << "\n" << page.body << "\n" << Dump();
    EXPECT_EQ(Customers(page.body), c.customers) << c.query << "\n" << page.body;
    EXPECT_TRUE(Has(page.body, c.filter)) << c.query << "\n" << page.body;
    EXPECT_FALSE(Has(page.body, "<script>")) << c.query;
  }
  // The tables are still there, and a name over the bound is refused as
  // the client's fault.
  EXPECT_EQ(Customers(Get("/Orders?customer=Ann+Baker").body), std::vector<std::string>{"Ann Baker"});
  HttpResponse tooLong = Get("/Orders?customer=" + std::string(201, 'a'));
  EXPECT_EQ(tooLong.status, 400) << tooLong.body;
  EXPECT_TRUE(Has(tooLong.body, "at most 200 bytes")) << tooLong.body;
}

TEST_F(OrdersApplicationTest, OrdersOracleAndOrdersSybaseListWhatOrdersListsThroughTheirDrivers) {
  struct Page {
    const char* path;
    const char* source;
  };
  const char* queries[] = {"", "?customer=O%27Brien", "?customer=Bob+Carter", "?customer=x%27+OR+%271%27%3D%271"};
  for (const Page& page : {Page{"/OrdersOracle", "demo_oci"}, Page{"/OrdersSybase", "demo_ct"}}) {
    for (const char* query : queries) {
      SCOPED_TRACE(std::string(page.path) + query);
      HttpResponse odbc = Get(std::string("/Orders") + query);
      HttpResponse other = Get(std::string(page.path) + query);
      ASSERT_EQ(odbc.status, 200) << odbc.body;
      ASSERT_EQ(other.status, 200) << other.body << "\n" << Dump();
      const std::vector<std::string> customers = Customers(odbc.body);
      EXPECT_EQ(Customers(other.body), customers) << other.body;
      for (const std::string& customer : customers)
        EXPECT_EQ(Section(other.body, customer), Section(odbc.body, customer));
      EXPECT_TRUE(Has(other.body, std::string("Data source: ") + page.source)) << other.body;
      EXPECT_TRUE(Has(odbc.body, "Data source: demo<")) << odbc.body;
      EXPECT_TRUE(Has(other.body, "Rendered by engine 1 (ID 3000).")) << other.body;
    }
    EXPECT_EQ(Customers(Get(page.path).body).size(), 4u);
  }
}

TEST_F(OrdersApplicationTest, AStoppedSecondEngineCostsNoErrorPage) {
  HttpResponse cached = Get("/Orders?customer=Ann+Baker");
  ASSERT_EQ(cached.status, 200) << Dump();
  ASSERT_TRUE(Has(cached.body, "engine 1 (ID 3000)")) << cached.body;
  m_engine1.Signal(SIGTERM);
  ASSERT_EQ(m_engine1.WaitForExit(), 0) << Dump();

  // Engine 0's result cache still has engine 1's page.
  HttpResponse again = Get("/Orders?customer=Ann+Baker");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, cached.body);

  // The request that meets the stopped engine (a GET, nothing of it sent)
  // is rendered by engine 0 itself, and so is the next one.
  HttpResponse first = Get("/Orders?customer=Bob+Carter");
  ASSERT_EQ(first.status, 200) << first.body << "\n" << Dump();
  EXPECT_TRUE(Has(first.body, "Rendered by engine 0 (ID 0).")) << first.body;
  HttpResponse next = Get("/Orders?customer=Bob+Carter");
  ASSERT_EQ(next.status, 200) << next.body << "\n" << Dump();
  EXPECT_EQ(Customers(next.body), std::vector<std::string>{"Bob Carter"}) << next.body;
  EXPECT_TRUE(Has(next.body, "Rendered by engine 0 (ID 0).")) << next.body;
  EXPECT_EQ(Get("/Hello?name=Bo&rows=1").status, 200);
  EXPECT_TRUE(Has(Get("/Orders?customer=Dora+Evans").body, "engine 0 (ID 0)"));
}

TEST_F(OrdersApplicationTest, AMissingDatabaseGivesAnErrorPageNamingTheDataSource) {
  std::filesystem::remove(m_dir.File("orders.db"));
  for (const char* target : {"/Orders?customer=Ann+Baker", "/Orders?customer=Ann+Baker"}) {
    HttpResponse page = Get(target);
    EXPECT_EQ(page.status, 500) << page.body << "\n" << Dump();
    EXPECT_TRUE(Has(page.body, "the data source &quot;demo&quot; cannot be reached")) << page.body;
  }
  EXPECT_TRUE(m_engine0.Running());
  EXPECT_TRUE(m_engine1.Running());
  EXPECT_EQ(Get("/Hello?name=Ann&rows=1").status, 200);
}

// One data source's pages of both families.
class OrdersBothFamiliesTest : public OrdersApplicationTest, public ::testing::WithParamInterface<SourcePages> {};

TEST_P(OrdersBothFamiliesTest, ListTheSameRowsOnTheSource) {
  const SourcePages& p = GetParam();
  const std::string jdbcPage = std::string("/Orders2?dsn=") + p.source;
  if (StatementsMissing(Get(jdbcPage), p.source)) GTEST_SKIP() << kNoSybaseStatements;
  // The customer field as a plain value on every page: O'Brien is found,
  // SQL in a name finds nobody.
  const char* queries[] = {"", "customer=O%27Brien", "customer=Bob+Carter", "customer=x%27+OR+%271%27%3D%271",
                           "customer=%27%3B+DELETE+FROM+orders%3B+--"};
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    HttpResponse classic = Get(std::string(p.classic) + (*query ? "?" : "") + query);
    HttpResponse jdbc = Get(jdbcPage + (*query ? "&" : "") + query);
    ASSERT_EQ(classic.status, 200) << classic.body << "\n" << Dump();
    ASSERT_EQ(jdbc.status, 200) << jdbc.body << "\n" << Dump();
    EXPECT_TRUE(Has(classic.body, std::string("<p>Data access: ") + p.classicOrigin + "</p>")) << classic.body;
    EXPECT_TRUE(Has(jdbc.body, std::string("<p>Data access: ") + p.jdbcOrigin + "</p>")) << jdbc.body;
    EXPECT_EQ(WithoutOrigin(jdbc.body), WithoutOrigin(classic.body));
    EXPECT_TRUE(Has(jdbc.body, "Rendered by engine 1 (ID 3000).")) << jdbc.body;
  }
  EXPECT_EQ(Customers(Get(jdbcPage + "&customer=O%27Brien").body), std::vector<std::string>{"O&#39;Brien"});
  EXPECT_EQ(Customers(Get(jdbcPage + "&customer=x%27+OR+%271%27%3D%271").body), std::vector<std::string>{});
  // The result cache keeps each source's page apart (its key is
  // "customer,dsn"): a page of "demo" first, then this source's, twice.
  Get("/Orders2?customer=Ann+Baker&dsn=demo");
  for (int round = 0; round < 2; ++round) {
    HttpResponse page = Get(jdbcPage + "&customer=Ann+Baker");
    EXPECT_TRUE(Has(page.body, std::string("Data source: ") + p.source + "<")) << page.body;
    EXPECT_TRUE(Has(page.body, p.jdbcOrigin)) << page.body;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, OrdersBothFamiliesTest, ::testing::ValuesIn(kSourcePages),
                         [](const ::testing::TestParamInfo<SourcePages>& info) { return std::string(info.param.source); });

TEST_F(OrdersApplicationTest, Orders2WithoutADataSourceIsThePageOfDemo) {
  HttpResponse plain = Get("/Orders2");
  ASSERT_EQ(plain.status, 200) << plain.body << "\n" << Dump();
  EXPECT_EQ(plain.body, Get("/Orders2?dsn=demo").body);
  EXPECT_EQ(Customers(plain.body),
            (std::vector<std::string>{"Ann Baker", "Bob Carter", "Dora Evans", "O&#39;Brien"}));
}

TEST_F(OrdersApplicationTest, Orders2RefusesADataSourceTheSampleDoesNotName) {
  struct Case {
    const char* dsn;    // URL-encoded
    const char* shown;  // as the error page names it
  };
  const Case cases[] = {
      {"nowhere", "&quot;nowhere&quot;"},
      {"DEMO", "&quot;DEMO&quot;"},  // names are exact
      {"%3Cb%3Edemo%3C%2Fb%3E", "&quot;&lt;b&gt;demo&lt;/b&gt;&quot;"},
      {"demo%5C..%5Cdemo_oci", "&quot;demo\\..\\demo_oci&quot;"},
      {"", "&quot;&quot;"},
  };
  for (const Case& c : cases) {
    HttpResponse page = Get(std::string("/Orders2?dsn=") + c.dsn);
    EXPECT_EQ(page.status, 400) << c.dsn << "\n" << page.body;
    EXPECT_TRUE(Has(page.body, std::string("the data source ") + c.shown + " is not one of the sample")) << page.body;
    EXPECT_FALSE(Has(page.body, "<b>")) << page.body;
  }
  HttpResponse tooLong = Get("/Orders2?dsn=" + std::string(300, 'd'));
  EXPECT_EQ(tooLong.status, 400);
  EXPECT_FALSE(Has(tooLong.body, std::string(65, 'd'))) << tooLong.body;
  HttpResponse longName = Get("/Orders2?customer=" + std::string(201, 'a'));
  EXPECT_EQ(longName.status, 400);
  EXPECT_TRUE(Has(longName.body, "Orders2: a customer name has at most 200 bytes (0x80240006)")) << longName.body;
  EXPECT_EQ(Get("/Orders2?customer=" + std::string(200, 'a')).status, 200) << "200 bytes are a name";
  // The other pages keep working.
  EXPECT_EQ(Customers(Get("/Orders2?dsn=demo_oci").body).size(), 4u);
  EXPECT_EQ(Customers(Get("/Orders").body).size(), 4u);
}

TEST_F(OrdersApplicationTest, AMissingStandInDatabaseGivesErrorPagesNamingItsSource) {
  std::filesystem::remove(m_dir.File("oci/orders.db"));
  std::filesystem::remove(m_dir.File("ct/orders.db"));
  for (const char* target : {"/OrdersOracle", "/Orders2?dsn=demo_oci", "/OrdersSybase", "/Orders2?dsn=demo_ct"}) {
    SCOPED_TRACE(target);
    const std::string source = Has(target, "oci") || Has(target, "Oracle") ? "demo_oci" : "demo_ct";
    HttpResponse page = Get(target);
    EXPECT_EQ(page.status, 500) << page.body << "\n" << Dump();
    EXPECT_TRUE(Has(page.body, "the data source &quot;" + source + "&quot;")) << page.body;
  }
  for (const char* target : {"/Orders", "/Orders2", "/Orders2?dsn=demo"}) {
    HttpResponse page = Get(target);
    EXPECT_EQ(page.status, 200) << target << "\n" << page.body;
    EXPECT_EQ(Customers(page.body).size(), 4u) << target;
  }
}

// A copy of the demo database whose names and items are markup: every page
// of both families, and the Java page where there is a Java engine, shows
// them as text.
class OrdersHostileNamesTest : public OrdersApplicationTest {
 protected:
#ifdef GX_ORDERS_JAVA
  bool WithJavaEngine() const override { return true; }
#endif
  std::string MoreData() const override {
    return "INSERT INTO customers VALUES (5, '<script>alert(5)</script>', '\"><img src=x onerror=alert(6)>');"
           "INSERT INTO orders VALUES (107, 5, '<img src=x onerror=alert(7)>', 1);"
           "INSERT INTO orders VALUES (108, 1, 'tea & <b>cake</b>', 1);";
  }
};

TEST_F(OrdersHostileNamesTest, EveryPageShowsThemAsText) {
  std::vector<const char*> pages = {"/Orders",           "/OrdersOracle",          "/OrdersSybase",
                                    "/Orders2?dsn=demo", "/Orders2?dsn=demo_oci", "/Orders2?dsn=demo_ct"};
#ifdef GX_ORDERS_JAVA
  pages.push_back("/OrdersJava?dsn=demo");
#endif
  for (const char* target : pages) {
    SCOPED_TRACE(target);
    HttpResponse page = Get(target);
    if (StatementsMissing(page, "demo_ct") && Has(target, "Orders2")) {
      std::cout << kNoSybaseStatements << "\n";
      continue;
    }
    ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
    EXPECT_TRUE(Has(page.body, "<h2>&lt;script&gt;alert(5)&lt;/script&gt; (&quot;&gt;&lt;img src=x "
                               "onerror=alert(6)&gt;)</h2>"))
        << page.body;
    EXPECT_TRUE(Has(page.body, "<li>#107: 1 &times; &lt;img src=x onerror=alert(7)&gt;</li>")) << page.body;
    EXPECT_TRUE(Has(page.body, "<li>#108: 1 &times; tea &amp; &lt;b&gt;cake&lt;/b&gt;</li>")) << page.body;
    for (const char* markup : {"<script", "<img", "<b>"}) EXPECT_FALSE(Has(page.body, markup)) << page.body;
  }
}

}  // namespace

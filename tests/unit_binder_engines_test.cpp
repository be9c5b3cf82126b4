// The unit binder across engine processes: an engine of ID 0 with the front
// door, the unit binder and a test load balancer, and two engines of ID 3000
// that run the test AppLogic EngineNumber. Pages alternate between the two;
// a sticky cookie keeps a client on one; a stopped engine is marked down,
// and the page that met it runs on engine 0 when it never reached the
// engine; with both stopped pages run on engine 0. A page an engine
// received runs once: when the engine crashes, is killed or stopped while
// it runs the page, or outlives the reply time-out, the client gets 502 or
// 504 and the page runs nowhere else. The load balancer's hand-on becomes
// a 307 to the chosen engine's front door, or a 502 for an engine nobody
// knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "engines_test_support.h"
#include "http_test_client.h"

namespace gx::engines::test {
namespace {

std::string Page(int engine) {
  return "engine=" + std::to_string(engine) + "\n" + std::string(kEngineTestPieceBytes, 'a') +
         std::string(kEngineTestPieceBytes, 'b') + std::string(kEngineTestPieceBytes, 'c');
}

// The engine that wrote a page, -1 for anything else.
int EngineOf(const HttpResponse& r) {
  for (int engine : {0, 1, 2})
    if (r.status == 200 && r.body == Page(engine)) return engine;
  return -1;
}

std::vector<EngineSpec> Cluster(bool sticky, int replyTimeoutSeconds = 0, int peers = 2) {
  std::vector<std::string> front = BinderModules();
  front.push_back(kTestLoadBalancerId);
  std::vector<EngineSpec> specs{EngineSpec{0, FreePort(), FreePort(), front, sticky, replyTimeoutSeconds}};
  for (int i = 0; i < peers; ++i) specs.push_back(EngineSpec{3000, FreePort(), FreePort(), RemoteModules(), false});
  return specs;
}

// The runs an AppLogic counted in engine n's working directory.
std::string Runs(const EngineSet& engines, size_t n, const char* file) { return ReadFile(engines.Dir(n) + "/" + file); }

bool MapsJavaVm(pid_t pid) {
  return ReadFile("/proc/" + std::to_string(pid) + "/maps").find("libjvm.so") != std::string::npos;
}

class UnitBinderEnginesTest : public ::testing::Test {
 protected:
  void Start(bool sticky, int replyTimeoutSeconds = 0, int peers = 2) {
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
      m_engines = std::make_unique<EngineSet>(Cluster(sticky, replyTimeoutSeconds, peers));
      if (m_engines->StartAll()) return;
    }
    FAIL() << m_engines->Dump();
  }

  HttpResponse Get(const std::string& target, const std::string& headers = "", size_t engine = 0) {
    TestHttpClient client(m_engines->Spec(engine).httpPort);
    client.Send(HttpRequestText("GET", target, headers));
    return client.Read();
  }

  struct Pages {
    std::vector<int> engines;  // of the pages served
    int errors = 0;            // error pages (status 500 and above)
    std::string errorPages;
  };
  Pages Serve(int count) {
    Pages pages;
    for (int i = 0; i < count; ++i) {
      HttpResponse r = Get("/EngineNumber");
      if (EngineOf(r) >= 0) {
        pages.engines.push_back(EngineOf(r));
        continue;
      }
      ++pages.errors;
      pages.errorPages += "page " + std::to_string(i) + ": " + std::to_string(r.status) + " " + r.body + "\n";
      EXPECT_GE(r.status, 500) << r.body;
    }
    return pages;
  }

  std::unique_ptr<EngineSet> m_engines;
};

TEST_F(UnitBinderEnginesTest, PagesAlternateAStoppedEngineIsDroppedAndWithoutPeersPagesRunHere) {
  Start(false);
  std::vector<int> ran;
  for (int i = 0; i < 4; ++i) ran.push_back(EngineOf(Get("/EngineNumber")));
  ASSERT_TRUE(ran[0] == 1 || ran[0] == 2) << ran[0] << "\n" << m_engines->Dump();
  const int other = 3 - ran[0];
  EXPECT_EQ(ran, (std::vector<int>{ran[0], other, ran[0], other})) << "round robin over the two peers";

  // Engine 1 stops: the one page that meets it runs on engine 0 instead,
  // then engine 2 serves every page.
  m_engines->Kill(1);
  Pages after = Serve(5);
  EXPECT_EQ(after.errors, 0) << after.errorPages;
  EXPECT_EQ(std::count(after.engines.begin(), after.engines.end(), 0), 1) << "the page that met the stopped engine";
  EXPECT_EQ(std::count(after.engines.begin(), after.engines.end(), 2), 4) << m_engines->Dump();

  // Both stopped: the page that meets engine 2 and every page after it run
  // on engine 0.
  m_engines->Kill(2);
  after = Serve(3);
  EXPECT_EQ(after.errors, 0) << after.errorPages << m_engines->Dump();
  EXPECT_EQ(std::set<int>(after.engines.begin(), after.engines.end()), std::set<int>{0}) << m_engines->Dump();
  EXPECT_TRUE(m_engines->Process(0).Running());
}

// An engine stops while it runs a page: the page the engine received is
// not run again (GET and POST alike), and the client gets 502. Either way
// no later page meets the stopped engine.
TEST_F(UnitBinderEnginesTest, AnEngineStoppedWhileItRunsAPageIsMarkedDownAndThePageGets502) {
  for (const char* method : {"GET", "POST"}) {
    SCOPED_TRACE(method);
    Start(false);
    // The held page goes to the first engine of the round, the next page to the other.
    HttpResponse held;
    std::thread page([&] {
      TestHttpClient client(m_engines->Spec(0).httpPort);
      client.Send(HttpRequestText(method, "/EngineHolds"));
      held = client.Read();
    });
    int holder = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          for (int n : {1, 2})
            if (access((m_engines->Dir(n) + "/held").c_str(), F_OK) == 0) holder = n;
          return holder != 0;
        },
        kGenerousWait))
        << m_engines->Dump();
    m_engines->Kill(holder);
    page.join();
    EXPECT_EQ(held.status, 502) << held.body;
    EXPECT_NE(held.body.find("0x800E0004"), std::string::npos) << held.body;
    for (size_t n : {size_t{0}, static_cast<size_t>(3 - holder)})
      EXPECT_EQ(Runs(*m_engines, n, "held"), "") << "engine " << n << " ran it again";
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(EngineOf(Get("/EngineNumber")), 3 - holder) << i << "\n" << m_engines->Dump();
  }
}

// The issue a user meets first: one page crashes the engine that runs it
// (its AppLogic kills its own process), another takes longer than
// REQP\ReplyTimeoutSeconds. The clients get 502 and 504, each AppLogic ran
// once, on engine 1, and engine 0, the front door, stays up and runs
// neither.
TEST_F(UnitBinderEnginesTest, APageThatKillsItsEngineGets502OneThatOutlivesTheReplyTimeOut504AndNeitherRunsTwice) {
  Start(false, 3, 1);
  HttpResponse slow = Get("/EngineSleeps?seconds=20");
  EXPECT_EQ(slow.status, 504) << slow.body << m_engines->Dump();
  EXPECT_NE(slow.body.find("0x800E0002"), std::string::npos) << slow.body;
  // Engine 1 is marked down; its listener proves the key again (its handler
  // threads are busy, not it), and it takes pages again.
  ASSERT_TRUE(WaitFor([&] { return EngineOf(Get("/EngineNumber")) == 1; }, 30s)) << m_engines->Dump();

  HttpResponse crashed = Get("/EngineKillsItself");
  EXPECT_EQ(crashed.status, 502) << crashed.body << m_engines->Dump();
  EXPECT_NE(crashed.body.find("0x800E0004"), std::string::npos) << crashed.body;
  m_engines->Process(1).WaitForExit();
  EXPECT_FALSE(m_engines->Process(1).Running()) << "the AppLogic killed engine 1";

  EXPECT_EQ(Runs(*m_engines, 1, "ran-sleeps"), "s");
  EXPECT_EQ(Runs(*m_engines, 1, "ran-kills"), "k");
  EXPECT_EQ(Runs(*m_engines, 0, "ran-sleeps"), "") << "engine 0 ran the slow page again";
  EXPECT_EQ(Runs(*m_engines, 0, "ran-kills"), "") << "engine 0 ran the crashing page again";
  EXPECT_TRUE(m_engines->Process(0).Running());
  EXPECT_FALSE(MapsJavaVm(m_engines->Process(0).Pid()));
  // A page that never reached a peer runs on engine 0.
  EXPECT_EQ(EngineOf(Get("/EngineNumber")), 0) << m_engines->Dump();
  EXPECT_GE(LineWith(Lines(ReadFile(m_engines->Log(0))), {"0x8004000C", "0x800e0004"}), 0)
      << "the loss is logged on engine 0 too\n"
      << ReadFile(m_engines->Log(0));
}

// A frozen engine (SIGSTOP) with the page it holds: the client gets 504
// once REQP\ReplyTimeoutSeconds passed, the page runs nowhere else, and the
// next page is served by engine 0 at once (the frozen engine is marked
// down and cannot prove its key).
TEST_F(UnitBinderEnginesTest, AFrozenEngineKeepsItsPageWhichGets504AndTheNextPageRunsOnEngine0) {
  Start(false, 3, 1);
  // (On a loaded machine a first page may outlast the reply time-out too.)
  ASSERT_TRUE(WaitFor([&] { return EngineOf(Get("/EngineNumber")) == 1; }, 30s)) << m_engines->Dump();
  HttpResponse held;
  std::thread page([&] { held = Get("/EngineHolds"); });
  ASSERT_TRUE(WaitFor([&] { return Runs(*m_engines, 1, "held").size() == 1; }, kGenerousWait)) << m_engines->Dump();
  m_engines->Signal(1, SIGSTOP);
  page.join();
  EXPECT_EQ(held.status, 504) << held.body;
  EXPECT_EQ(EngineOf(Get("/EngineNumber")), 0) << m_engines->Dump();
  EXPECT_EQ(Runs(*m_engines, 0, "held"), "") << "engine 0 ran the held page again";
  EXPECT_EQ(Runs(*m_engines, 1, "held"), "h");
  m_engines->Signal(1, SIGCONT);
}

// A stopped engine that starts again proves its key to the binder's
// prober and takes pages again, without an administrator.
TEST_F(UnitBinderEnginesTest, AnEngineThatStartsAgainTakesPagesAgain) {
  Start(false);
  m_engines->Kill(1);
  Pages meanwhile = Serve(4);
  EXPECT_EQ(meanwhile.errors, 0) << meanwhile.errorPages;
  m_engines->Start(1);
  ASSERT_TRUE(m_engines->Running(1)) << m_engines->Dump();
  EXPECT_TRUE(WaitFor([&] { return EngineOf(Get("/EngineNumber")) == 1; }, 30s)) << m_engines->Dump();
}

// A frozen engine (SIGSTOP) with REQP\ReplyTimeoutSeconds 3: the page that
// meets it gets 504 once its answer is overdue (it is not run again), the
// engine is marked down and later pages go to the other engine at once;
// when it thaws it takes pages again.
TEST_F(UnitBinderEnginesTest, AFrozenEngineCostsOneReplyTimeOut) {
  Start(false, 3);
  const int first = EngineOf(Get("/EngineNumber"));
  ASSERT_TRUE(first == 1 || first == 2) << m_engines->Dump();
  const int frozen = first;  // the round comes back to it after the other
  m_engines->Signal(static_cast<size_t>(frozen), SIGSTOP);
  std::vector<int> ran;
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) {
    HttpResponse r = Get("/EngineNumber");
    ran.push_back(EngineOf(r));
    statuses.push_back(r.status);
  }
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 504), 1) << "the page that met the frozen engine";
  EXPECT_EQ(std::count(ran.begin(), ran.end(), 3 - frozen), 4);
  m_engines->Signal(static_cast<size_t>(frozen), SIGCONT);
  EXPECT_TRUE(WaitFor([&] { return EngineOf(Get("/EngineNumber")) == frozen; }, 30s)) << m_engines->Dump();
}

TEST_F(UnitBinderEnginesTest, AStickyCookieKeepsAClientOnItsEngine) {
  Start(true);
  HttpResponse first = Get("/EngineNumber");
  const int engine = EngineOf(first);
  ASSERT_TRUE(engine == 1 || engine == 2) << first.status << "\n" << m_engines->Dump();
  const std::string cookie = first.Header("set-cookie");
  ASSERT_EQ(cookie.rfind("GX_cst=", 0), 0u) << cookie;
  const std::string token = cookie.substr(7, 16);
  EXPECT_NE(cookie.find("; Path=/; HttpOnly; SameSite=Lax"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "the front door is not reached over TLS" << cookie;

  // The cookie's client stays where it is; it gets no new cookie.
  for (int i = 0; i < 4; ++i) {
    HttpResponse again = Get("/EngineNumber", "Cookie: GX_cst=" + token + "\r\n");
    EXPECT_EQ(EngineOf(again), engine) << i;
    EXPECT_EQ(again.Header("set-cookie"), "");
  }
  // A second new client goes to the engine with fewer sticky clients.
  HttpResponse second = Get("/EngineNumber");
  EXPECT_EQ(EngineOf(second), 3 - engine);
  EXPECT_EQ(second.Header("set-cookie").rfind("GX_cst=", 0), 0u);
  // A token that is no token places its client anew.
  HttpResponse stale = Get("/EngineNumber", "Cookie: GX_cst=zz" + token.substr(2) + "\r\n");
  EXPECT_GE(EngineOf(stale), 1);
  EXPECT_EQ(stale.Header("set-cookie").rfind("GX_cst=", 0), 0u);
}

TEST_F(UnitBinderEnginesTest, AHandOnBecomesARedirectToTheChosenFrontDoorOrABadGateway) {
  Start(false);
  const std::string to = std::to_string(m_engines->Spec(1).port);
  HttpResponse moved = Get("/EngineNumber?lbport=" + to);
  ASSERT_EQ(moved.status, 307) << moved.body << "\n" << m_engines->Dump();
  const std::string location = moved.Header("location");
  const std::string front = "http://127.0.0.1:" + std::to_string(m_engines->Spec(1).httpPort);
  ASSERT_EQ(location.rfind(front + "/EngineNumber?", 0), 0u) << location;
  EXPECT_NE(location.find("lbport=" + to), std::string::npos) << location;
  EXPECT_NE(location.find("&RAVovevHops=1."), std::string::npos) << location;

  // The redirected request runs on engine 1, which has no load balancer.
  HttpResponse followed = Get(location.substr(front.size()), "", 1);
  EXPECT_EQ(EngineOf(followed), 1) << followed.status << "\n" << m_engines->Dump();

  // A chain of hand-ons (here from engine 0 to itself) ends at the load
  // balancer's maximum of three: each redirect's count is vouched for.
  const std::string self = std::to_string(m_engines->Spec(0).port);
  const std::string front0 = "http://127.0.0.1:" + std::to_string(m_engines->Spec(0).httpPort);
  std::string target = "/EngineNumber?lbport=" + self;
  int redirects = 0;
  HttpResponse last;
  for (;;) {
    last = Get(target);
    if (last.status != 307 || redirects > 5) break;
    ++redirects;
    ASSERT_EQ(last.Header("location").rfind(front0, 0), 0u) << last.Header("location");
    target = last.Header("location").substr(front0.size());
  }
  EXPECT_EQ(redirects, 3);
  EXPECT_GE(EngineOf(last), 1) << "then it runs, bound to a peer as usual: " << last.status;
  // A count the client wrote itself counts as none: the chain starts afresh.
  for (const char* forged : {"&RAVovevHops=3", "&RAVovevHops=3.0123456789abcdef0123456789abcdef"}) {
    HttpResponse again = Get("/EngineNumber?lbport=" + self + forged);
    EXPECT_EQ(again.status, 307) << forged;
    EXPECT_NE(again.Header("location").find("RAVovevHops=1."), std::string::npos) << again.Header("location");
  }

  // A port no engine of the configuration has.
  HttpResponse lost = Get("/EngineNumber?lbport=1");
  EXPECT_EQ(lost.status, 502) << lost.body;
  EXPECT_GE(LineWith(Lines(ReadFile(m_engines->Log(0))), {"0x80400028"}), 0);
  EXPECT_EQ(EngineOf(Get("/EngineNumber")) > 0, true) << "the front door serves on";
}

}  // namespace
}  // namespace gx::engines::test

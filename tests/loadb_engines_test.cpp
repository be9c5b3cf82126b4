// The load balancer across two server instances: A (engine 0, instance
// TEST) and B (engine 1, instance TESTB), each with the real balancer. The
// EngineNumber AppLogic is listed under its ClassDef key only on B: A's
// front door hands a request for it to B's, where it runs (B lists it as its
// own, so B runs it without handing it on); a component not listed there
// (EngineHolds, released beforehand) stays on A. ("GXNoLB" is a control
// value no client can send: the unit tests cover it.)
#include <gtest/gtest.h>

#include <fstream>

#include "engines_test_support.h"
#include "http_test_client.h"

namespace gx::engines::test {
namespace {

inline constexpr char kLoadBalancerId[] = "{583B3152-6656-11CF-A889-0020AFED9A82}";

std::string Page(int engine) {
  return "engine=" + std::to_string(engine) + "\n" + std::string(kEngineTestPieceBytes, 'a') +
         std::string(kEngineTestPieceBytes, 'b') + std::string(kEngineTestPieceBytes, 'c');
}

TEST(LoadBalancerEnginesTest, AComponentListedOnlyOnBIsHandedToBAndOthersStayOnA) {
  std::unique_ptr<EngineSet> engines;
  for (int attempt = 1; attempt <= kStartAttempts && !engines; ++attempt) {
    std::vector<std::string> modules = RemoteModules();
    modules.push_back(kLoadBalancerId);
    std::vector<EngineSpec> specs = {EngineSpec{3000, FreePort(), FreePort(), modules, false, 0, "TEST"},
                                     EngineSpec{3000, FreePort(), FreePort(), modules, false, 0, "TESTB"}};
    const std::string classDef = std::string("[SOFTWARE\\Brevanta\\Application Server\\ClassDef\\") +
                                 kEngineNumberText + "\\GDS]\n127.0.0.1:" + std::to_string(specs[1].port) + " = 1\n";
    engines = std::make_unique<EngineSet>(specs, EngineSet::RandomKey(), classDef);
    if (!engines->StartAll()) engines.reset();
  }
  ASSERT_TRUE(engines) << "the engines did not start";

  auto get = [&](size_t engine, const std::string& target) {
    TestHttpClient client(engines->Spec(engine).httpPort);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  };
  HttpResponse moved = get(0, "/EngineNumber");
  ASSERT_EQ(moved.status, 307) << moved.body << "\n" << engines->Dump();
  const std::string location = moved.Header("location");
  const std::string front = "http://127.0.0.1:" + std::to_string(engines->Spec(1).httpPort);
  ASSERT_EQ(location.rfind(front + "/EngineNumber?", 0), 0u) << location;
  EXPECT_NE(location.find("RAVovevHops=1."), std::string::npos) << location;
  HttpResponse followed = get(1, location.substr(front.size()));
  EXPECT_EQ(followed.status, 200) << followed.body << "\n" << engines->Dump();
  EXPECT_EQ(followed.body, Page(1));

  // B runs it without a hand-on of its own, hopped or not.
  HttpResponse direct = get(1, "/EngineNumber");
  EXPECT_EQ(direct.status, 200);
  EXPECT_EQ(direct.body, Page(1));

  std::ofstream(engines->Dir(0) + "/release") << "";
  HttpResponse stays = get(0, "/EngineHolds");
  EXPECT_EQ(stays.status, 200) << stays.body << "\n" << engines->Dump();
  EXPECT_EQ(stays.body, Page(0));
}

}  // namespace
}  // namespace gx::engines::test

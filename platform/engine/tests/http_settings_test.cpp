// The front door's settings from gx.conf: defaults, the engine's own key
// winning over the instance's, and values that cannot be used; and how a
// request path names an AppLogic through the class table.
#include "http/http_settings.h"

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "http/applogic_route.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

constexpr char kEchoId[] = "{5A3E0030-1111-2222-3344-556677889930}";

class HttpConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { GXSetEngineIdentity("TEST", 2); }
  void TearDown() override {
    GXGDSSetConfigFile(nullptr);
    GXSetEngineIdentity(nullptr, 0);
  }
  void Use(const ConfText& conf) {
    conf.WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
  }
  static std::string Instance() { return std::string(kServerRoot) + "TEST"; }

  TempDir m_dir;
};

TEST_F(HttpConfigurationTest, EveryValueHasItsDefault) {
  Use(ConfText().Key(Instance()));
  std::vector<HttpSettingProblem> problems;
  const HttpSettings s = ReadHttpSettings(&problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.enabled, 1u);
  EXPECT_EQ(s.address, "127.0.0.1");
  EXPECT_EQ(s.port, 18080u);
  EXPECT_EQ(s.maxConnections, 1024u);
  EXPECT_EQ(s.maxHeaderBytes, 16384u);
  EXPECT_EQ(s.maxBodyBytes, 1048576u);
  EXPECT_EQ(s.idleTimeoutSeconds, 30u);
  EXPECT_EQ(s.eventLoops, 0u);
  EXPECT_GE(DefaultHttpEventLoops(), 1u);
  EXPECT_LE(DefaultHttpEventLoops(), 4u);
}

TEST_F(HttpConfigurationTest, TheEnginesOwnValuesWinAndUnusableOnesKeepTheirDefaults) {
  Use(ConfText()
          .Key(Instance() + "\\HTTP")
          .Text("Address", "0.0.0.0")
          .Number("Port", 8000)
          .Number("MaxConnections", 0)     // below its bounds
          .Text("MaxHeaderBytes", "4096")  // not a number
          .Number("MaxBodyBytes", 1024)
          .Number("MaxFormFields", 50)
          .Key(Instance() + "\\ENG\\2\\HTTP")
          .Number("Port", 8002)
          .Number("IdleTimeoutSeconds", 99999)  // above its bounds
          .Number("EventLoops", 65)             // above its bounds
          .Number("Enabled", 0));
  std::vector<HttpSettingProblem> problems;
  const HttpSettings s = ReadHttpSettings(&problems);
  EXPECT_EQ(s.address, "0.0.0.0");
  EXPECT_EQ(s.port, 8002u);
  EXPECT_EQ(s.enabled, 0u);
  EXPECT_EQ(s.maxBodyBytes, 1024u);
  EXPECT_EQ(s.maxFormFields, 50u);
  EXPECT_EQ(s.maxConnections, 1024u);
  EXPECT_EQ(s.maxHeaderBytes, 16384u);
  EXPECT_EQ(s.idleTimeoutSeconds, 30u);
  EXPECT_EQ(s.eventLoops, 0u);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].name, "MaxConnections");
  EXPECT_EQ(problems[0].defaultUsed, 1024u);
  EXPECT_EQ(problems[1].name, "MaxHeaderBytes");
  EXPECT_EQ(problems[2].name, "IdleTimeoutSeconds");
  EXPECT_EQ(problems[3].name, "EventLoops");
}

// One address's share of the places: unset, it leaves a proxy's 512
// connections room (every client behind a proxy comes from its address) and
// still keeps a quarter for other addresses; a set value wins.
TEST(HttpAddressLimit, UnsetItIsThreeQuartersOfMaxConnectionsAndASetValueWins) {
  struct Case {
    uint32_t maxConnections, perAddress, limit, halfSent;
  } cases[] = {
      {1024, 0, 768, 576},  // the defaults: a proxy's 512 connections pass
      {8, 0, 6, 5},
      {2, 0, 1, 0},
      {1, 0, 1, 0},  // never 0: one client of an address is always served
      {65536, 0, 49152, 36864},
      {1024, 256, 256, 192},  // as configured
      {1024, 4000, 4000, 3000},
  };
  for (const Case& c : cases) {
    HttpSettings s;
    s.maxConnections = c.maxConnections;
    s.maxConnectionsPerAddress = c.perAddress;
    EXPECT_EQ(s.AddressLimit(), c.limit) << c.maxConnections << " " << c.perAddress;
    EXPECT_EQ(s.HalfSentLimit(), c.halfSent) << c.maxConnections << " " << c.perAddress;
  }
  EXPECT_GT(HttpSettings{}.AddressLimit(), 512u);
}

TEST_F(HttpConfigurationTest, ThePathsLastSegmentNamesTheAppLogicByNameOrListedClassId) {
  Use(ConfText()
          .Key(kClassImpRoot + std::string(kEchoId) + "\\1.0")
          .Text("Name", "Echo")
          .Key(kClassImpRoot + std::string(kAppLogicId) + "\\1.0")
          .Text("Name", "Show Cart"));
  GUID echo, cart;
  GXStringToGUID(kEchoId, &echo);
  GXStringToGUID(kAppLogicId, &cart);
  struct Case {
    const char* path;
    const GUID* found;  // null: no AppLogic
  } cases[] = {
      {"/Echo", &echo},
      {"/shop/deep/Echo", &echo},
      {"/Ec%68o", &echo},
      {"/Show%20Cart", &cart},
      {"/{5a3e0030-1111-2222-3344-556677889930}", &echo},
      {"/echo", nullptr},  // names keep their case
      {"/Echo/", nullptr},
      {"/", nullptr},
      {"/Echo%00x", nullptr},
      {"/{5A3E00FF-1111-2222-3344-5566778899FF}", nullptr},  // not in the class table
      {"/{00000000-0000-0000-0000-000000000000}", nullptr},
      {"/{not-a-class-id}", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GUID id = IID_INULL;
    EXPECT_EQ(FindAppLogic(AppLogicSegment(c.path), &id), c.found != nullptr);
    if (c.found) {
      EXPECT_EQ(id, *c.found);
    }
  }
}

}  // namespace
}  // namespace gx::engine

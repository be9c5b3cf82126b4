// Server instances: the identity read from the configuration (the main
// engine's host and port), and FindTES/EnumTES over the instance table.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "tas_instance.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

using gx::engine::test::ConfText;
using gx::engine::test::TempDir;

// Ends in a backslash so that an instance name can be appended directly.
constexpr char kVersion[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\";

TEST(TasInstanceTest, IdentityAndLookups) {
  TempDir dir;
  ConfText()
      .Key(std::string(kVersion) + "CCS0\\ENG").Text("Main", "1")
      .Key(std::string(kVersion) + "CCS0\\ENG\\0").Text("Host", "127.0.0.1").Number("Port", 47000).Number("Disable", 1).Number("ID", 0)
      .Key(std::string(kVersion) + "CCS0\\ENG\\1").Text("Host", "127.0.0.2").Number("Port", 47001).Number("Disable", 1).Number("ID", 3000)
      .Key(std::string(kVersion) + "CCS0\\ClusterName").Text("west", "")
      .Key(std::string(kVersion) + "CCS1\\ENG\\0").Number("Port", 47002)  // no Main, no Host
      .WriteTo(dir.File("gx.conf"));
  // Must come before the instances are made: address and port are checked before Activate is
  // called.
  GXGDSSetConfigFile(dir.File("gx.conf").c_str());
  // Each new object starts with one reference, which the test owns until the loop at the end
  // releases it.
  GXTES* first = new GXTES("CCS0");
  GXTES* second = new GXTES("CCS1");
  GXTES* long_name = new GXTES("CCS_a_name_longer_than_thirty_one_characters");
  EXPECT_EQ(first->MainAddress(), 0x7F000002u) << "the engine \"Main\" names";
  EXPECT_EQ(first->MainPort(), 47001u);
  EXPECT_EQ(second->MainPort(), 0u) << "no Host: port 0";
  EXPECT_EQ(long_name->Name().size(), kMaxInstanceName);
  EXPECT_EQ(first->Activate(), GX_OK);
  EXPECT_EQ(first->ClusterName(), "west");
  EXPECT_NE(long_name->Activate(), GX_OK) << "no key of that name";

  g_tas.instances = {first, second, long_name};
  // A found instance comes with a reference of its own, so it is released apart from the table's.
  GXTES* found = FindTES(0x7F000002, 47001);
  EXPECT_EQ(found, first);
  if (found) found->Release();
  // Port 47000 belongs to the other engine of CCS0; a lookup matches the main engine alone.
  EXPECT_EQ(FindTES(0x7F000002, 47000), nullptr);
  GXTES* listed[2] = {};
  uint16_t count = 0;
  // Three instances are in the table and two fit. Each listed pointer carries a reference,
  // released below.
  EXPECT_EQ(EnumTES(listed, &count, 2, 0), GX_OK);
  EXPECT_EQ(count, 2) << "up to the capacity";
  EXPECT_EQ(listed[0], first);
  EXPECT_EQ(listed[1], second);
  for (GXTES* t : listed) t->Release();
  EXPECT_EQ(EnumTES(nullptr, &count, 2, 0), GXE_POINTER);
  for (GXTES* t : g_tas.instances) t->Release();
  // g_tas is global, so released pointers must not stay in it for the next test.
  g_tas.instances.clear();
}

}  // namespace
}  // namespace gx::tas

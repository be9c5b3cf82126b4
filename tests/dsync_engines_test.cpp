// The synchroniser in a running engine: an engine of an instance without a
// ClusterName starts it after its listener, and it comes up alone (LOCAL)
// with its root node.
#include <gtest/gtest.h>

#include "engines_test_support.h"

namespace gx::engines::test {
namespace {

inline constexpr char kDSyncId[] = "{3D856177-CC77-1349-ADF5-0800208055C0}";

TEST(DSyncEnginesTest, AnEngineWithoutAClusterComesUpLocal) {
  std::unique_ptr<EngineSet> engines;
  for (int attempt = 1; attempt <= kStartAttempts && !engines; ++attempt) {
    std::vector<EngineSpec> specs = {EngineSpec{3000, FreePort(), 0, {kProtocolsId, kDSyncId}}};
    engines = std::make_unique<EngineSet>(specs);
    if (!engines->StartAll()) engines.reset();
  }
  ASSERT_TRUE(engines) << "the engine did not start";
  std::vector<std::string> log = Lines(ReadFile(engines->Log(0)));
  const int local = LineWith(log, {"0x802A0004"});
  EXPECT_GE(local, 0) << engines->Dump();
  EXPECT_LT(LineWith(log, {"0x8040002D"}), 0) << engines->Dump();
  EXPECT_LT(LineWith(log, {"start failed"}), 0) << engines->Dump();
  // After the listener, before the engine reports itself running.
  EXPECT_GT(local, LineWith(log, {"0x80400020"}));
  EXPECT_LT(local, LineWith(log, {"0x8040000F"}));
}

}  // namespace
}  // namespace gx::engines::test

// The remote request module's two holders from Java, on the module itself.
#include <gtest/gtest.h>

#include "counting_object.h"
#include "java_calls.h"
#include "reqp_module.h"

namespace {

class RemoteHolders : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }
};

TEST_F(RemoteHolders, ConnectionManagerAndEventLog) {
  auto remote = GXPtr<GXReqPModule>::Adopt(new GXReqPModule);
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  ServiceStandIn connections;
  // Both holders get the module by its IGXModuleReqRemote interface; only the object to hold
  // differs.
  CheckHolderNatives("com/tavoware/reqp/ReqPModuleCC", static_cast<IGXModuleReqRemote*>(remote.get()), connections.Identity());
  CheckHolderNatives("com/tavoware/reqp/ReqPModuleEC", static_cast<IGXModuleReqRemote*>(remote.get()), log.get());
}

}  // namespace

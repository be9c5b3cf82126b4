// Fixtures of the Sybase driver's tests: two libgxct servers (srv1, the
// default, and srv2) in a temporary directory named by GXCT_CONFIG, each
// with the databases pubs and other and the login sa/secret, and the
// driver started in a test context.
#pragma once

#include "ctlib_servers.h"
#include "driver_test_context.h"
#include "syb_module.h"

namespace sybtest {

class SybTest : public GXDriverTestContext {
 protected:
  void SetUp() override {
    GXDriverTestContext::SetUp();
    ASSERT_TRUE(gxcttest::MakeServers(m_dir));
  }
  void TearDown() override {
    Stop();
    gxct_reset();
    GXDriverTestContext::TearDown();
  }
  static void MakeDatabase(const std::string& file) { gxcttest::MakeDatabase(file); }

  void Start(const std::string& lines = "", const std::map<std::string, std::string>& other = {},
             bool withRequests = true) {
    Begin("DAE\\SYBASE_CTLIB", lines, other, withRequests);
    module = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
    if (clock) module->SetClock(clock);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    End();
  }

  static GXPtr<IGXValList> Props(const char* db = "srv1:pubs", const char* user = "sa",
                                 const char* password = "secret", const char* dsn = "books") {
    return gxcttest::Props(db, user, password, dsn);
  }
  // The texts libgxct was sent.
  static std::vector<std::string> Sent() { return gxcttest::Sent(); }

  GXPtr<GXDSSYBModule> module;
};

}  // namespace sybtest
